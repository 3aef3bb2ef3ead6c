// Reads the registry as a test checks it: without creating anything it looks at.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

// Whether the key exists; the key is opened, never created.
bool KeyExists(HKEY hRoot, const std::string& strPath);
// The named REG_SZ value of an existing key (the default value for an empty name); "<none>" when missing.
std::string Value(HKEY hRoot, const std::string& strPath, const char* pszName = "");
