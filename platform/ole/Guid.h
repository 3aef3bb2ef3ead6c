// GUID, CLSID and IID: comparison, the braced text form and the 16-byte binary layout.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID CLSID;
typedef GUID IID;
typedef GUID* LPGUID;
typedef CLSID* LPCLSID;
typedef IID* LPIID;
typedef const GUID& REFGUID;
typedef const CLSID& REFCLSID;
typedef const IID& REFIID;

extern const GUID GUID_NULL;
#define CLSID_NULL GUID_NULL

// CLSIDFromString: the text is not a class id.
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3L)

BOOL IsEqualGUID(REFGUID rguid1, REFGUID rguid2);
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#define IsEqualIID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b) != FALSE;
}
inline bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}

// The text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, upper-case hex) into the buffer.
// Returns 39 (the characters with the terminator), or 0 when cchMax is smaller than that.
int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax);
// Parses the braced text form (either letter case). On failure CO_E_CLASSSTRING, and *pclsid is
// CLSID_NULL.
HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid);
// The text form as a string.
CString AfxStringFromCLSID(REFCLSID rclsid);

// The binary layout that files and streams carry: the first three fields little-endian, then the
// eight bytes as they are.
void AfxGuidToBytes(REFGUID rguid, BYTE abBytes[16]);
GUID AfxGuidFromBytes(const BYTE abBytes[16]);
