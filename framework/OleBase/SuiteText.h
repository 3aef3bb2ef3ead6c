// Text helpers shared by the documents and the transfer notification: suite-string formatting with
// numbered inserts, and file names cleaned of unsafe characters.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <cstdarg>

// Fetches string nID of the module and formats it the way the system formats messages: %1, %2 ... are
// the further arguments (strings, or the printf conversion given as %1!d!), %% is a percent sign, %n a
// line break, %t a tab, %0 ends the text. The result is as long as it needs to be: titles come from
// outside input, so they are not cut at a fixed buffer. A missing string gives an empty text.
void FormatSuiteString(CString& strOut, HINSTANCE hModule, UINT nID, ...);
// The same with a format text at hand.
CString FormatSuiteMessage(const char* pszFormat, ...);
CString FormatSuiteMessageV(const char* pszFormat, va_list args);

// Removes every character below 32 or above 126 and each of  space * ? " ' # % ; / \ :
void CleanFileName(CString& strName);
