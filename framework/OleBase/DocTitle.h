// The base document's title and recently-used-list rules, as functions of the document's facts.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// String ids of the string module that the rules use.
#define IDS_SUITE_TEMP_ENDING 7     // the ending of temporary files (".tmp")
#define IDS_SUITE_INCOMING_PLACE 24 // the place of a document saved into the incoming folder
#define IDS_SUITE_TITLE_FORMAT 25   // %1 the document's title, %2 its place
#define IDS_SUITE_UNTITLED 26       // the title of a document without a URL

// The name of the folder that holds the file: the path is cut before its last "\" (without one,
// before its last ":"), and what follows the last "\" of the rest is the name. Empty without a path.
CString GetHoldingFolderName(const CString& strPath);

// The window title: string 26 without a URL; otherwise the document's own title, formatted with
// string 25 and its place when it has one (string 24 while it sits in the incoming folder, else the
// folder name of its path).
CString ComposeDocumentTitle(HINSTANCE hModule, BOOL bHasURL, const CString& strDocTitle, BOOL bInIncoming,
                             const CString& strPath);

// TRUE when the path's last characters are string 7 (compared in lower case), so the file is left off
// the recently-used list. Only the ending counts: a folder name that holds the text earlier does not
// hide a path that also ends with it.
BOOL IsExcludedFromRecentList(HINSTANCE hModule, const CString& strPath);
