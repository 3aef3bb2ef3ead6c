// The widgets that show help: the frameless topic pop-up and the help window with its topic list.
#pragma once

#include "platform/help/HelpFile.h"
#include "platform/types/WinTypes.h"

// Shows the text in a small frameless pop-up at the mouse cursor, replacing an earlier pop-up. It
// closes on a click, a key or when it loses the focus.
void ShowHelpPopup(const CString& strText);
// Shows the help window for the file: its topics listed by title, the topic of nContext selected (the
// first topic when the file has no such topic).
void ShowHelpWindow(const CString& strFile, const CHelpFile& file, DWORD nContext);
// Closes the pop-up and the help window.
void CloseHelpDisplays();

// For tests: the text of the open pop-up (empty when none is open), and the file and context the help
// window shows (empty file when it is closed).
CString GetOpenHelpPopupText();
CString GetOpenHelpWindowFile(DWORD* pnContext = nullptr);
