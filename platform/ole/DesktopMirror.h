// CDesktopMirror: the desktop's copy of what a program registers with the shell: a desktop entry and a
// MIME type for its document type, and a URL-scheme handler, under the user's data folder.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <string>

// Files live in $XDG_DATA_HOME (default ~/.local/share): applications/orvanta-<id>.desktop,
// applications/orvanta-<id>-url.desktop and mime/packages/orvanta-<id>.xml, where <id> is the file type
// id in lower case with every character other than letters, digits, "-", "_" and "." made "_". Each
// file is written under a temporary name and renamed into place. No outside program is run.
class CDesktopMirror {
public:
    // The document type: its name, its extension (".Web") and the program (Windows form) that opens a
    // file when started with the switch (without its "/") and the file.
    static BOOL WriteDocumentType(LPCSTR lpszTypeId, LPCSTR lpszTypeName, LPCSTR lpszExtension,
                                  LPCSTR lpszProgram, LPCSTR lpszFileSwitch);
    // The URL schemes that the program opens when started with the URL; none removes the handler.
    static BOOL WriteUrlSchemes(LPCSTR lpszTypeId, LPCSTR lpszTypeName, LPCSTR lpszProgram,
                                const CStringArray& schemes);
    // Removes the three files of the type id; TRUE when none of them is left.
    static BOOL Remove(LPCSTR lpszTypeId);

    // The paths of the three files and the MIME type name ("application/x-<id>").
    static std::string DocumentEntryPath(LPCSTR lpszTypeId);
    static std::string UrlEntryPath(LPCSTR lpszTypeId);
    static std::string MimePackagePath(LPCSTR lpszTypeId);
    static std::string MimeTypeName(LPCSTR lpszTypeId);

    // One argument of a desktop entry's Exec line, quoted and escaped as the desktop entry format asks.
    static std::string QuoteExecArgument(const std::string& strArgument);
};
