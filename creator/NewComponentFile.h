// CNewComponentFile: the empty file that the shell's New menu made, which the wizard renames and fills
// or deletes. Only an existing empty file is ever taken over, so a mistyped command line never costs
// the user a file.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CNewComponentFile {
public:
    enum RenameResult {
        renamed,      // the file now has the new name
        badName,      // the name holds characters no file name may hold
        targetExists, // another file or folder already has the name
        notNewFile,   // the file is gone or is no longer empty
        renameFailed  // the system refused for another reason
    };

    explicit CNewComponentFile(const CString& strPath) : m_strPath(strPath) {}

    // The path from the command line: one pair of enclosing double quotes is removed, as the platform
    // quotes an argument that holds blanks.
    static CString PathFromCommandLine(const CString& strCmdLine);

    // TRUE when the path names an existing, plain, empty file.
    BOOL IsEmptyNewFile() const;
    // Renames the file to strFolder + strName, never over an existing file. On success the object
    // follows the file to its new path.
    RenameResult RenameTo(const CString& strFolder, const CString& strName);
    // Deletes the file when it still is an empty file; FALSE when it was left alone or could not go.
    BOOL DeleteIfEmpty();

    const CString& GetPath() const { return m_strPath; }

private:
    CString m_strPath;
};
