// Path helpers of the framework.
#include "framework/OleBase/PathUtils.h"

#include "platform/kernel/FileSystem.h"

// Builds and creates backslash-separated paths: "C:\a" and "b" join to "C:\a\b", for which
// CreateDirectoryPath tries "C:", "C:\a" and then the whole, parents first.
CString JoinPath(const CString& strFolder, const CString& strName) {
    CString strPath = strFolder;
    if (strPath.IsEmpty() || strPath[strPath.GetLength() - 1] != '\\')
        strPath += '\\';
    return strPath + strName;
}

void CreateDirectoryPath(const CString& strPath) {
    for (int i = 0; i < strPath.GetLength(); ++i) {
        if (strPath[i] != '\\' || i == 0 || strPath[i - 1] == '\\')
            continue;
        CreateDirectory(strPath.Left(i), nullptr);
    }
    CreateDirectory(strPath, nullptr);
}
