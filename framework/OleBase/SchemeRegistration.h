// CSchemeRegistration: a program's URL commands, recognition patterns, wildcard classes and URL
// schemes; FindUrlHandlers and LaunchUrlHandler, which find and start the program for a URL.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <cstdarg>

// What a program registers for URLs, collected by its application's constructor and written to the
// suite key's "Schemes", "CLSID" and "URLTypes" sections at start-up.
class CSchemeRegistration {
public:
    CSchemeRegistration() = default;
    ~CSchemeRegistration() = default;

    // Appends the wildcard class c with its minimum and maximum run length (-1: no upper limit) and
    // the ranges of the specifications, which end with a null pointer. "x-y" admits x to y; any other
    // specification admits each of its characters.
    void AddWildcard(char c, int nMin, int nMax, ...) __attribute__((sentinel));
    // The same with the specifications (null-ended) in a variable list, for forwarders.
    void AddWildcardV(char c, int nMin, int nMax, va_list args);
    void AddCommand(const CString& strText);
    // The filter belongs to the latest command added; one added before any command is never written.
    void AddFilter(int nPriority, const CString& strPattern);
    void AddURLType(const CString& strScheme);

    // Writes the commands with their filters and wildcards under "Schemes\<typeid><n>", the class id
    // under "CLSID" and the URL schemes under "URLTypes". Existing values are overwritten, none deleted.
    void Write(const CString& strTypeId, const CString& strClassIdText) const;

    // The four lists: "text"; "command,priority,pattern"; "c,min,max,pairs"; "scheme".
    const CStringArray& GetCommands() const { return m_commands; }
    const CStringArray& GetFilters() const { return m_filters; }
    const CStringArray& GetWildcards() const { return m_wildcards; }
    const CStringArray& GetURLTypes() const { return m_urlTypes; }

private:
    CStringArray m_commands;
    CStringArray m_filters;
    CStringArray m_wildcards;
    CStringArray m_urlTypes;
};

// Fills the parallel lists (emptied first) with the class id and command of every registered command
// whose filters recognise the URL (up to its first carriage return, without letter case), ordered by
// descending priority number, so the closest match is the last entry. TRUE when that closest match is
// unique: one entry, or a last priority strictly below the one before it.
BOOL FindUrlHandlers(const char* pszUrl, CStringArray& classIds, CStringArray& commands);

// Starts the program for the URL (up to its first carriage return): a handler that begins with "{" is
// a class id whose LocalServer32 command is the program, any other handler is the program itself. The
// command line is the quoted program, a blank and the URL. TRUE when the program was started.
BOOL LaunchUrlHandler(const CString& strHandler, const CString& strUrl, int nShowCommand);

// Matches the pattern from pszPattern up to chEnd (the pattern's end at the top level, "]" or "}" in a
// group) against the URL from pszUrl. Both positions advance: the pattern to chEnd (or the pattern's
// end), the URL past what matched, or back to where it was when the match failed. The class
// characters and their definitions ("min,max,pairs") are parallel; all texts are already upper case.
BOOL MatchUrlPattern(const char*& pszUrl, const char*& pszPattern, char chEnd, const CString& strClassChars,
                     const CStringArray& classDefs);
// Consumes the longest run of URL characters that the class admits; TRUE when its length lies within
// the class's minimum and maximum. The URL position is left where it was on failure.
BOOL MatchWildcardClass(const char*& pszUrl, const CString& strClassDef);

void SwapStrings(CString& a, CString& b);
void SwapInts(int& a, int& b);

// Starts a command line as WinExec does and returns its result (32 or more on success). Tests replace
// it to see the exact command line; null restores the system's. Returns the previous one.
typedef UINT (*URLLAUNCHPROC)(LPCSTR lpCmdLine, UINT uCmdShow);
URLLAUNCHPROC SetUrlLaunchProc(URLLAUNCHPROC pfnLaunch);
