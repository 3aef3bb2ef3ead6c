// CNewComponentFile: the empty file that the shell's New menu made, which the wizard renames and fills
// or deletes.
#include "creator/NewComponentFile.h"

#include "creator/ComponentTitle.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Trace.h"

CString CNewComponentFile::PathFromCommandLine(const CString& strCmdLine) {
    const int nLength = strCmdLine.GetLength();
    if (nLength >= 2 && strCmdLine[0] == '"' && strCmdLine[nLength - 1] == '"')
        return strCmdLine.Mid(1, nLength - 2);
    return strCmdLine;
}

BOOL CNewComponentFile::IsEmptyNewFile() const {
    // A name with wildcards would be a search pattern, and is no Windows file name anyway.
    if (m_strPath.IsEmpty() || m_strPath.FindOneOf("*?") >= 0)
        return FALSE;
    WIN32_FIND_DATA data = {};
    HANDLE hFind = FindFirstFile(m_strPath, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
           data.nFileSizeLow == 0;
}

CNewComponentFile::RenameResult CNewComponentFile::RenameTo(const CString& strFolder,
                                                            const CString& strName) {
    if (!CComponentTitle::IsFileName(strName) || strName == "." || strName == "..")
        return badName;
    if (!IsEmptyNewFile())
        return notNewFile;
    const CString strTarget = strFolder + strName;
    if (strTarget == m_strPath)
        return renamed;
    // MoveFile never replaces: an existing target makes it fail.
    if (!MoveFile(m_strPath, strTarget)) {
        const DWORD dwError = GetLastError();
        TRACE("Renaming %s to %s failed: %lu\n", m_strPath.GetString(), strTarget.GetString(),
              static_cast<unsigned long>(dwError));
        if (dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS)
            return targetExists;
        if (GetFileAttributes(strTarget) != INVALID_FILE_ATTRIBUTES)
            return targetExists;
        return renameFailed;
    }
    m_strPath = strTarget;
    return renamed;
}

BOOL CNewComponentFile::DeleteIfEmpty() {
    if (!IsEmptyNewFile())
        return FALSE;
    if (!DeleteFile(m_strPath)) {
        TRACE("Deleting %s failed: %lu\n", m_strPath.GetString(), static_cast<unsigned long>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}
