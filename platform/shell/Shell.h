// The shell's file types: the icon of a file's type, the program associated with it, opening a file
// with that program. The suite's own registrations under HKEY_CLASSES_ROOT come first; otherwise the
// desktop's MIME database, icon theme and default applications answer.
#pragma once

#include "platform/gdi/Icon.h"
#include "platform/kernel/Process.h"
#include "platform/types/WinTypes.h"

#include <functional>
#include <string>

// Results of FindExecutable and ShellExecute at or below 32.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// The 32 by 32 icon of the file's type (the caller's, for DestroyIcon): the type's "DefaultIcon" when
// the suite registered one that can be read, else the desktop's icon for the file's MIME type, else a
// plain document. Null only when the file does not exist. The path is not changed; *piIcon becomes 0.
HICON ExtractAssociatedIcon(HINSTANCE hInst, LPSTR pszIconPath, WORD* piIcon);

// The program (Windows form, at most MAX_PATH characters with the terminator) associated with the
// file's type: the suite's "shell\open\command", else the desktop's default application. A relative
// file name is taken in lpDirectory when one is given. Above 32 when found; SE_ERR_FNF for a missing
// file, SE_ERR_NOASSOC when no program is associated. lpResult is empty on failure.
HINSTANCE FindExecutable(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult);

// Opens the file with its default program ("xdg-open", started without a shell). lpOperation null or
// "open"; the parameters and show command do not reach a document's program. Above 32 when the opener
// started; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC for another verb or when no opener can start.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                       INT nShowCmd);

// The desktop's MIME type name of a file, by its name and content ("application/octet-stream" when
// nothing matches, empty for a path that cannot be converted).
std::string AfxGetFileMimeType(LPCSTR lpszPath);
// TRUE when the MIME type is the base type or one of its descendants.
BOOL AfxMimeTypeInherits(LPCSTR lpszType, LPCSTR lpszBaseType);

// For tests: the function that starts the opener's command line ("xdg-open" and the host path)
// instead of AfxCreateProcess. An empty function restores AfxCreateProcess. Returns the previous one.
using ShellOpenerStarter = std::function<BOOL(LPCSTR lpszCommandLine)>;
ShellOpenerStarter AfxSetShellOpenerStarter(ShellOpenerStarter fnStarter);
