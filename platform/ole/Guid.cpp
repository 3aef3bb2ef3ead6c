// GUID comparison, text form and binary layout.
#include "platform/ole/Guid.h"

#include <cstdio>
#include <cstring>

// Converts GUIDs between the struct, the braced text and a 16-byte layout, and compares them. Text
// goes out through StringFromGUID2 and comes back through CLSIDFromString, which checks the frame
// of braces and dashes before ParseHex reads the digits. The two byte functions are each other's
// inverse and do not depend on the machine's byte order.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

BOOL IsEqualGUID(REFGUID rguid1, REFGUID rguid2) {
    return rguid1.Data1 == rguid2.Data1 && rguid1.Data2 == rguid2.Data2 && rguid1.Data3 == rguid2.Data3 &&
           std::memcmp(rguid1.Data4, rguid2.Data4, sizeof(rguid1.Data4)) == 0;
}

int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax) {
    // A buffer below 39 characters is refused whole, not filled in part: 38 characters of text and
    // the terminator.
    if (!lpsz || cchMax < 39)
        return 0;
    std::snprintf(lpsz, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", rguid.Data1, rguid.Data2,
                  rguid.Data3, rguid.Data4[0], rguid.Data4[1], rguid.Data4[2], rguid.Data4[3], rguid.Data4[4],
                  rguid.Data4[5], rguid.Data4[6], rguid.Data4[7]);
    return 39;
}

namespace {

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// nDigits hex digits at p; false when one is not a digit.
bool ParseHex(const char* p, int nDigits, unsigned long& nValue) {
    nValue = 0;
    for (int i = 0; i < nDigits; ++i) {
        int n = HexValue(p[i]);
        if (n < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        nValue = (nValue << 4) | static_cast<unsigned long>(n);
    }
    return true;
}

} // namespace

HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid) {
    if (!pclsid)
        return E_INVALIDARG;
    *pclsid = GUID_NULL;
    // The length is tested before any fixed position is read, so the offsets used below all lie
    // inside the text.
    if (!lpsz || std::strlen(lpsz) != 38 || lpsz[0] != '{' || lpsz[37] != '}' || lpsz[9] != '-' ||
        lpsz[14] != '-' || lpsz[19] != '-' || lpsz[24] != '-')
        return CO_E_CLASSSTRING;
    // The fields gather in a local, so a bad digit late in the text leaves *pclsid at GUID_NULL
    // and not half filled.
    GUID guid;
    unsigned long n;
    if (!ParseHex(lpsz + 1, 8, n))
        return CO_E_CLASSSTRING;
    guid.Data1 = static_cast<DWORD>(n);
    if (!ParseHex(lpsz + 10, 4, n))
        return CO_E_CLASSSTRING;
    guid.Data2 = static_cast<WORD>(n);
    if (!ParseHex(lpsz + 15, 4, n))
        return CO_E_CLASSSTRING;
    guid.Data3 = static_cast<WORD>(n);
    // Offsets 20 and 22 are the fourth group; 25 to 35 are the last one, past the dash at 24.
    static const int s_anOffset[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ParseHex(lpsz + s_anOffset[i], 2, n))
            return CO_E_CLASSSTRING;
        guid.Data4[i] = static_cast<BYTE>(n);
    }
    *pclsid = guid;
    return S_OK;
}

CString AfxStringFromCLSID(REFCLSID rclsid) {
    char sz[39];
    StringFromGUID2(rclsid, sz, 39);
    return CString(sz);
}

void AfxGuidToBytes(REFGUID rguid, BYTE abBytes[16]) {
    // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        abBytes[i] = static_cast<BYTE>(rguid.Data1 >> (8 * i));
    abBytes[4] = static_cast<BYTE>(rguid.Data2);
    abBytes[5] = static_cast<BYTE>(rguid.Data2 >> 8);
    abBytes[6] = static_cast<BYTE>(rguid.Data3);
    abBytes[7] = static_cast<BYTE>(rguid.Data3 >> 8);
    std::memcpy(abBytes + 8, rguid.Data4, 8);
}

GUID AfxGuidFromBytes(const BYTE abBytes[16]) {
    GUID guid;
    guid.Data1 = static_cast<DWORD>(abBytes[0]) | (static_cast<DWORD>(abBytes[1]) << 8) |
                 (static_cast<DWORD>(abBytes[2]) << 16) | (static_cast<DWORD>(abBytes[3]) << 24);
    guid.Data2 = static_cast<WORD>(abBytes[4] | (abBytes[5] << 8));
    guid.Data3 = static_cast<WORD>(abBytes[6] | (abBytes[7] << 8));
    std::memcpy(guid.Data4, abBytes + 8, 8);
    return guid;
}
