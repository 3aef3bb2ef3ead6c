// Downloads to disk: proposed names, progress, and files written whole or not at all.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// The name proposed for a download of a URL: the text after its last "/" (the whole text without one),
// cleaned of separators and unsafe characters. Empty when nothing usable is left ("", ".", "..").
CString ProposeDownloadName(const CString& strUrlText);

// TRUE for a plain name that stays in whatever folder it is joined to: not empty, not only dots, no
// "\", "/" or ":".
BOOL IsPlainFileName(const CString& strName);

// Percent of a transfer, 0 to 100; 0 while the expected size is unknown (0 or less).
int TransferPercent(LONGLONG nReceived, LONGLONG nExpected);

// Writes the bytes to strPath through a temporary file in the same folder, renamed over strPath only
// once every byte is written. On failure nothing is left behind and an existing file is untouched.
BOOL WriteDownloadFile(const CString& strPath, const char* pData, int nLength);

// The folder part of a path (up to its last "\" or "/"), empty when there is none.
CString GetFolderOfPath(const CString& strPath);

// The message box texts of a download that could not be saved.
#define DOWNLOAD_WRITE_FAILED_TEXT "Could not write file."
#define DOWNLOAD_TRUNCATED_TEXT "The transfer ended before the whole file arrived. Nothing was saved."
// A reply that is not a success: %d is its status, %s its reason text.
#define DOWNLOAD_STATUS_TEXT "The server answered \"%d %s\". Nothing was saved."
