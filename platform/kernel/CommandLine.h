// The program's raw command line from argv, Windows-style splitting of a command line into argv, and the
// quoting of one argument that the splitting undoes.
#pragma once

#include "platform/types/WinTypes.h"

#include <string>
#include <vector>

// Builds the class library's raw command line (m_lpCmdLine) from the program's arguments, argv[0]
// (the program) excluded. An argument that begins with "/" and either holds a second "/" or names an
// existing file becomes a Z: path ("/home/ann/a.web" -> "Z:\home\ann\a.web"), so that the command-line
// scan sees a file and not a switch; other "/x" words stay switches. An argument holding white space
// (or an empty one) is put in double quotes. The arguments are joined with single blanks.
std::string AfxBuildCommandLine(int argc, const char* const argv[]);

// Splits a Windows command line into arguments by the Windows rules: white space (blank or tab)
// separates outside double quotes; 2n backslashes before a quote give n backslashes and the quote
// opens or closes quoting; 2n+1 backslashes before a quote give n backslashes and a literal quote;
// other backslashes are literal; "" inside quotes is a literal quote. The first word (the program)
// follows the loader's simpler rule: it runs to the next quote when it starts with one, else to white
// space, and backslashes in it are always literal.
std::vector<std::string> AfxSplitCommandLine(LPCSTR lpszCmdLine);

// Puts one argument in double quotes by the rules AfxSplitCommandLine undoes.
std::string AfxQuoteCommandArgument(const std::string& strArg);
