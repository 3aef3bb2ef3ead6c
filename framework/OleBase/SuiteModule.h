// The suite's string module handle and the suite key built from its first two strings.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// The string module ("Resources.dll"); null until the application base class loads it, and null when
// loading failed.
extern HINSTANCE g_hResourceModule;

// String 1 (the maker word) and string 2 (the suite word) of the string module, fetched on first use
// once the module is loaded; empty while it is not.
const CString& GetSuiteMaker();
const CString& GetSuiteName();

// "SOFTWARE\<maker>\<suite>\CurrentVersion\", the key below which every section lives.
CString GetSuiteKeyPath();
