// URL-scheme registration in the suite key, the pattern matcher, the handler lookup and the launch.
#include "framework/OleBase/SchemeRegistration.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Process.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The system's start of a command line; tests swap it for a recorder.
UINT SystemLaunch(LPCSTR lpCmdLine, UINT uCmdShow) {
    return WinExec(lpCmdLine, uCmdShow);
}

URLLAUNCHPROC g_pfnUrlLaunch = SystemLaunch;

// The text up to the first carriage return, which ends a URL taken from running text.
CString CutAtCarriageReturn(const CString& strText) {
    int nCR = strText.Find('\r');
    return nCR < 0 ? strText : strText.Left(nCR);
}

// The pairs one range specification adds: "x-y" gives (x, y), anything else each character twice.
CString PairsOfSpec(const char* pszSpec) {
    CString strPairs;
    // A "x-" without its third character has no upper end; its characters count as themselves.
    if (pszSpec[0] != '\0' && pszSpec[1] == '-' && pszSpec[2] != '\0') {
        strPairs += pszSpec[0];
        strPairs += pszSpec[2];
        return strPairs;
    }
    for (const char* p = pszSpec; *p; ++p) {
        strPairs += *p;
        strPairs += *p;
    }
    return strPairs;
}

// Reads a decimal number at p and steps past it and the comma that ends it; 0 when there is none.
long ReadNumberField(const char*& p) {
    char* pEnd = nullptr;
    long n = std::strtol(p, &pEnd, 10);
    p = pEnd;
    while (*p && *p != ',')
        ++p;
    if (*p == ',')
        ++p;
    return n;
}

} // namespace

void CSchemeRegistration::AddWildcard(char c, int nMin, int nMax, ...) {
    va_list args;
    va_start(args, nMax);
    AddWildcardV(c, nMin, nMax, args);
    va_end(args);
}

void CSchemeRegistration::AddWildcardV(char c, int nMin, int nMax, va_list args) {
    CString strClass;
    strClass.Format("%c,%d,%d,", c, nMin, nMax);
    for (const char* p = va_arg(args, const char*); p != nullptr; p = va_arg(args, const char*))
        strClass += PairsOfSpec(p);
    m_wildcards.Add(strClass);
}

void CSchemeRegistration::AddCommand(const CString& strText) {
    m_commands.Add(strText);
}

void CSchemeRegistration::AddFilter(int nPriority, const CString& strPattern) {
    CString strFilter;
    strFilter.Format("%d,%d,%s", m_commands.GetSize() - 1, nPriority, strPattern.GetString());
    m_filters.Add(strFilter);
}

void CSchemeRegistration::AddURLType(const CString& strScheme) {
    m_urlTypes.Add(strScheme);
}

void CSchemeRegistration::Write(const CString& strTypeId, const CString& strClassIdText) const {
    for (int n = 0; n < m_commands.GetSize(); ++n) {
        CString strSubKey;
        strSubKey.Format("%s%d", strTypeId.GetString(), n);
        CRegistryKey key(HKEY_LOCAL_MACHINE, REGKEY_SCHEMES, nullptr);
        key.CreateSubKey(strSubKey);
        key.WriteString("ClsID", strClassIdText);
        key.WriteString("Command", m_commands[n]);

        key.CreateSubKey("Filters");
        int nCounter = 0;
        for (int i = 0; i < m_filters.GetSize(); ++i) {
            const CString& strFilter = m_filters[i];
            int nComma = strFilter.Find(',');
            if (nComma < 0 || std::atoi(strFilter.Left(nComma)) != n)
                continue;
            CString strName;
            strName.Format("%03d", nCounter++);
            key.WriteString(strName, strFilter.Mid(nComma + 1));
        }

        key.SetSubKey("\\" + strSubKey);
        key.CreateSubKey("Wildcards");
        for (int i = 0; i < m_wildcards.GetSize(); ++i) {
            const CString& strClass = m_wildcards[i];
            // "c," then the definition; a class without a character cannot be named.
            if (strClass.GetLength() < 2 || strClass[0] == '\0')
                continue;
            key.WriteString(strClass.Left(1), strClass.Mid(2));
        }
    }

    CRegistryKey clsid(HKEY_LOCAL_MACHINE, REGKEY_CLSID, nullptr);
    clsid.WriteString(strClassIdText, strTypeId);

    CRegistryKey urlTypes(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
    for (int i = 0; i < m_urlTypes.GetSize(); ++i)
        urlTypes.WriteString(m_urlTypes[i], strClassIdText);
}

BOOL MatchWildcardClass(const char*& pszUrl, const CString& strClassDef) {
    const char* pDef = strClassDef.GetString();
    long nMin = ReadNumberField(pDef);
    long nMax = ReadNumberField(pDef);
    const char* pPairs = pDef;
    size_t nPairChars = std::strlen(pPairs) & ~size_t(1);

    const char* pStart = pszUrl;
    while (*pszUrl) {
        unsigned char ch = static_cast<unsigned char>(*pszUrl);
        bool bAdmitted = false;
        for (size_t i = 0; i < nPairChars && !bAdmitted; i += 2)
            bAdmitted = static_cast<unsigned char>(pPairs[i]) <= ch &&
                        ch <= static_cast<unsigned char>(pPairs[i + 1]);
        if (!bAdmitted)
            break;
        ++pszUrl;
    }
    // Greedy without giving back: a run longer than the maximum fails rather than stopping early.
    long nRun = static_cast<long>(pszUrl - pStart);
    if (nRun >= nMin && (nMax == -1 || nRun <= nMax))
        return TRUE;
    pszUrl = pStart;
    return FALSE;
}

BOOL MatchUrlPattern(const char*& pszUrl, const char*& pszPattern, char chEnd, const CString& strClassChars,
                     const CStringArray& classDefs) {
    const char* pStart = pszUrl;
    BOOL bOk = TRUE;
    // The end of the pattern also closes every group still open. After a failure the walk goes on, so
    // that the pattern position lands on this group's end; the URL position is restored below.
    while (*pszPattern != chEnd && *pszPattern != '\0') {
        char ch = *pszPattern;
        if (ch == '[') {
            ++pszPattern;
            MatchUrlPattern(pszUrl, pszPattern, ']', strClassChars, classDefs);
            if (*pszPattern)
                ++pszPattern;
        } else if (ch == '{') {
            const char* pBody = pszPattern + 1;
            const char* pGroupEnd = pBody;
            // Each pass starts at the body again; a failed pass leaves the URL where it began, and a
            // pass that consumed nothing would repeat for ever.
            for (;;) {
                const char* pPass = pszUrl;
                pGroupEnd = pBody;
                if (!MatchUrlPattern(pszUrl, pGroupEnd, '}', strClassChars, classDefs) || pszUrl == pPass)
                    break;
            }
            pszPattern = pGroupEnd;
            if (*pszPattern)
                ++pszPattern;
        } else if (ch == '\\') {
            ++pszPattern;
            if (*pszPattern == '\0') {
                bOk = FALSE; // a trailing backslash escapes nothing
            } else {
                if (*pszUrl != '\0' && *pszUrl == *pszPattern)
                    ++pszUrl;
                else
                    bOk = FALSE;
                ++pszPattern;
            }
        } else {
            int nClass = strClassChars.Find(ch);
            if (nClass >= 0 && nClass < classDefs.GetSize()) {
                if (!MatchWildcardClass(pszUrl, classDefs[nClass]))
                    bOk = FALSE;
            } else if (*pszUrl != '\0' && *pszUrl == ch) {
                ++pszUrl;
            } else {
                bOk = FALSE;
            }
            ++pszPattern;
        }
    }
    if (!bOk)
        pszUrl = pStart;
    return bOk;
}

void SwapStrings(CString& a, CString& b) {
    CString t = a;
    a = b;
    b = t;
}

void SwapInts(int& a, int& b) {
    int t = a;
    a = b;
    b = t;
}

BOOL FindUrlHandlers(const char* pszUrl, CStringArray& classIds, CStringArray& commands) {
    classIds.RemoveAll();
    commands.RemoveAll();
    std::vector<int> priorities;

    CString strUrl = CutAtCarriageReturn(pszUrl ? pszUrl : "");
    strUrl.MakeUpper();

    CRegistryKey schemes(HKEY_LOCAL_MACHINE, REGKEY_SCHEMES, nullptr);
    CString strSubKey;
    for (int nKey = 0; schemes.EnumKey(nKey, strSubKey); ++nKey) {
        CRegistryKey key(HKEY_LOCAL_MACHINE, REGKEY_SCHEMES, nullptr);
        key.SetSubKey(strSubKey);
        CString strClassId = key.ReadString("ClsID");
        CString strCommand = key.ReadString("Command");

        CString strClassChars;
        CStringArray classDefs;
        key.SetSubKey("Wildcards");
        CString strName;
        for (int i = 0; key.EnumValue(i, strName); ++i) {
            // The default value has no class character to be named by.
            if (strName.IsEmpty())
                continue;
            CString strDef = key.ReadString(strName);
            strDef.MakeUpper();
            CString strChar = strName.Left(1);
            strChar.MakeUpper();
            strClassChars += strChar;
            classDefs.Add(strDef);
        }

        key.SetSubKey("\\" + strSubKey + "\\Filters");
        for (int i = 0; key.EnumValue(i, strName); ++i) {
            CString strFilter = key.ReadString(strName);
            int nComma = strFilter.Find(',');
            if (nComma < 0)
                continue; // no priority: not a filter
            int nPriority = std::atoi(strFilter.Left(nComma));
            CString strPattern = strFilter.Mid(nComma + 1);
            strPattern.MakeUpper();

            const char* pUrl = strUrl.GetString();
            const char* pPattern = strPattern.GetString();
            if (MatchUrlPattern(pUrl, pPattern, '\0', strClassChars, classDefs) && *pUrl == '\0') {
                classIds.Add(strClassId);
                commands.Add(strCommand);
                priorities.push_back(nPriority);
                break;
            }
        }
    }

    // Descending priority number, so that the closest match ends the lists.
    int nCount = static_cast<int>(priorities.size());
    for (int i = 0; i < nCount; ++i) {
        for (int j = i + 1; j < nCount; ++j) {
            if (priorities[i] < priorities[j]) {
                SwapStrings(classIds[i], classIds[j]);
                SwapStrings(commands[i], commands[j]);
                SwapInts(priorities[i], priorities[j]);
            }
        }
    }

    if (nCount == 1)
        return TRUE;
    return nCount >= 2 && priorities[nCount - 1] < priorities[nCount - 2];
}

BOOL LaunchUrlHandler(const CString& strHandler, const CString& strUrl, int nShowCommand) {
    CString strTarget = CutAtCarriageReturn(strUrl);

    CString strProgram;
    if (!strHandler.IsEmpty() && strHandler[0] == '{') {
        CRegistryKey server(HKEY_CLASSES_ROOT, "CLSID\\" + strHandler + "\\LocalServer32");
        strProgram = server.ReadDefaultString();
    } else {
        strProgram = strHandler;
    }
    // Without a program there is nothing to start; the empty quotes would name no file.
    if (strProgram.IsEmpty())
        return FALSE;

    CString strCmdLine = "\"" + strProgram + "\" " + strTarget;
    return g_pfnUrlLaunch(strCmdLine, static_cast<UINT>(nShowCommand)) >= 32;
}

URLLAUNCHPROC SetUrlLaunchProc(URLLAUNCHPROC pfnLaunch) {
    URLLAUNCHPROC pfnOld = g_pfnUrlLaunch;
    g_pfnUrlLaunch = pfnLaunch ? pfnLaunch : SystemLaunch;
    return pfnOld;
}
