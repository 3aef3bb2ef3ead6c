// The class library's server-class registration and its OLE start switches.
#include "platform/ole/OleRegistry.h"

#include "platform/classlib/String.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Replaces every "%n" whose n names a symbol; other text, "%" alone included, stays.
std::string Substitute(const char* pszText, LPCSTR const* rglpszSymbols, int nSymbols) {
    std::string strResult;
    for (const char* p = pszText; *p; ++p) {
        // Reading p[1] is fine even for a final "%", as it is then the terminating zero. Just one
        // digit counts: "%12" is symbol 1 followed by the text "2", and with six symbols "%7"
        // stays as written.
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[1] - '1' < nSymbols) {
            const char* pszSymbol = rglpszSymbols[p[1] - '1'];
            strResult += pszSymbol ? pszSymbol : "";
            // Skips the digit; the loop's own step then moves past it.
            ++p;
        } else {
            strResult += *p;
        }
    }
    return strResult;
}

BOOL WriteEntries(LPCSTR const* rglpszList, LPCSTR const* rglpszSymbols, int nSymbols, HKEY hKeyRoot) {
    BOOL bOk = TRUE;
    // A null list writes nothing and counts as success.
    for (; rglpszList && *rglpszList; ++rglpszList) {
        const char* pszKey = *rglpszList;
        // The value starts right after the key's terminating zero: for the key "%2\CLSID", 8
        // characters long, at offset 9. Every entry must therefore hold both texts, even if the
        // value is empty.
        const char* pszValue = pszKey + std::strlen(pszKey) + 1;
        std::string strKey = Substitute(pszKey, rglpszSymbols, nSymbols);
        std::string strValue = Substitute(pszValue, rglpszSymbols, nSymbols);
        LONG lResult = RegSetValue(hKeyRoot, strKey.c_str(), REG_SZ, strValue.c_str(),
                                   static_cast<DWORD>(strValue.size() + 1));
        if (lResult != ERROR_SUCCESS) {
            TRACE("server registration: \"%s\" not written (%ld)\n", strKey.c_str(),
                  static_cast<long>(lResult));
            // The failure is remembered and the loop goes on with the remaining entries.
            bOk = FALSE;
        }
    }
    return bOk;
}

bool IsWordEnd(char c) {
    return c == '\0' || c == ' ' || c == '\t';
}

} // namespace

BOOL AfxOleRegisterHelper(LPCSTR const* rglpszRegister, LPCSTR const* rglpszSymbols, int nSymbols,
                          HKEY hKeyRoot) {
    return WriteEntries(rglpszRegister, rglpszSymbols, nSymbols, hKeyRoot);
}

BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCSTR lpszClassName, LPCSTR lpszShortTypeName,
                               LPCSTR lpszLongTypeName, OLE_APPTYPE nAppType, LPCSTR const* rglpszRegister,
                               LPCSTR const* rglpszOverwrite) {
    (void)nAppType; // the lists say everything this registration writes
    if (!lpszClassName || !*lpszClassName || !lpszLongTypeName) {
        TRACE("server registration: no class name\n");
        return FALSE;
    }
    CString strClassId = AfxStringFromCLSID(clsid);
    char szPath[1024] = {};
    GetModuleFileName(nullptr, szPath, sizeof szPath);
    // The order here fixes the meaning of %1 to %6, and the count 6 passed below must match it. A
    // missing short type name falls back to the long one.
    LPCSTR rglpszSymbols[] = {strClassId.GetString(),
                              lpszClassName,
                              szPath,
                              lpszShortTypeName ? lpszShortTypeName : lpszLongTypeName,
                              lpszLongTypeName,
                              AfxGetAppName()};
    BOOL bOk = WriteEntries(rglpszRegister, rglpszSymbols, 6, HKEY_CLASSES_ROOT);
    // Runs even when the first list had a failure. A key named in both lists ends up with this
    // list's value, since it is written last.
    if (!WriteEntries(rglpszOverwrite, rglpszSymbols, 6, HKEY_CLASSES_ROOT))
        bOk = FALSE;
    return bOk;
}

BOOL AfxOleHasStartSwitch(LPCSTR lpszCmdLine, LPCSTR lpszSwitch) {
    // An empty switch is turned down here because it would otherwise match a lone "-".
    if (!lpszCmdLine || !lpszSwitch || !*lpszSwitch)
        return FALSE;
    size_t nSwitch = std::strlen(lpszSwitch);
    for (const char* p = lpszCmdLine; *p; ++p) {
        // The first test shields p[-1], which is not read at the very start of the line.
        bool bWordStart = p == lpszCmdLine || p[-1] == ' ' || p[-1] == '\t';
        if (!bWordStart || (*p != '-' && *p != '/'))
            continue;
        // A match of nSwitch characters proves the line reaches that far, so the character after
        // it is at worst the terminating zero. For "Embedding", "/embedding" matches, while
        // "-EmbeddingX" and "a-Embedding" do not.
        if (strncasecmp(p + 1, lpszSwitch, nSwitch) == 0 && IsWordEnd(p[1 + nSwitch]))
            return TRUE;
    }
    return FALSE;
}

BOOL AfxOleRunEmbedded(LPCSTR lpszCmdLine) {
    return AfxOleHasStartSwitch(lpszCmdLine, "Embedding");
}

BOOL AfxOleRunAutomated(LPCSTR lpszCmdLine) {
    return AfxOleHasStartSwitch(lpszCmdLine, "Automation");
}
