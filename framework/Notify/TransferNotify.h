// Telling the user that a file transfer ended: window, sound, transfer history and opening the file.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <functional>

// Restores or flashes the main window and plays the event's sound, as the "General" values ask.
// Without "NotifyAfterEach" only the last transfer of a batch notifies; bSoundAlways sounds anyway.
void NotifyUser(const CString& strEvent, BOOL bSoundAlways, BOOL bLastOfBatch);

// A finished transfer: notifies, lists the file in the transfer history and, for a download when
// "AutoLaunchDownload" is set, opens the file with the desktop's program for its type. A program
// file is never opened this way.
void NotifyTransferComplete(const CString& strPath, BOOL bDownload, BOOL bLastOfBatch);

// A failed transfer: always sounds (when sounds are on), and lists the file.
void NotifyTransferFailed(const CString& strPath, BOOL bLastOfBatch);

// Lists the file in the transfer summary window of the main window's active document when
// "DisplayTransferHistory" is set; the window is made on first need and otherwise left as it is.
void AddToTransferHistory(const CString& strPath);

// TRUE when the file is a program or script: by its name's extension or, on disk, by an execute bit,
// a "#!", ELF or "MZ" header, or a program type in the desktop's MIME database.
BOOL IsExecutableFile(const CString& strPath);

// Opens a file with the desktop's default program ("xdg-open", started without a shell). FALSE when
// the file does not exist or the opener cannot be started.
BOOL OpenWithAssociatedProgram(const CString& strPath);

// For tests: the function that starts the opener's command line instead of AfxCreateProcess. An empty
// function restores AfxCreateProcess. Returns the previous one.
using FileOpenerStarter = std::function<BOOL(LPCSTR lpszCommandLine)>;
FileOpenerStarter SetFileOpenerStarter(FileOpenerStarter fnStarter);
