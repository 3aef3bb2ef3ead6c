// Path helpers of the framework: joining a folder and a name, and creating a whole folder path.
#pragma once

#include "platform/classlib/String.h"

// The folder, a "\" unless the folder already ends in one, and the name; an empty folder gives "\" and
// the name.
CString JoinPath(const CString& strFolder, const CString& strName);

// Creates every folder along the path: each prefix that ends before a "\" (empty prefixes skipped, a
// doubled "\" stepped over), then the whole path. Failures are ignored: most prefixes already exist.
void CreateDirectoryPath(const CString& strPath);
