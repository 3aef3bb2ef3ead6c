// Basic Windows types, constants and error codes that the suite's code is written against.
#pragma once

#include <cstddef>
#include <cstdint>

// Exact widths: the suite's file formats and registry values depend on 32-bit LONG and DWORD.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Not the language's long, which has 64 bits on 64-bit Linux: a structure that used it would
// change size and layout.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
// Text is one byte per unit, so LPCTSTR and LPCSTR are the same type and pass for each other
// without conversion.
typedef char TCHAR;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// The message parameters are as wide as a pointer, so they can carry one; storing them in a DWORD
// or LONG cuts the upper half off on 64-bit systems.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
typedef LONG HRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;

// Opaque handles. Each kind is its own pointer type, so one cannot be passed for another by mistake.
#define ORV_DECLARE_HANDLE(name)                                                                             \
    struct name##__ {                                                                                        \
        int unused;                                                                                          \
    };                                                                                                       \
    typedef struct name##__* name
ORV_DECLARE_HANDLE(HWND);
ORV_DECLARE_HANDLE(HINSTANCE);
ORV_DECLARE_HANDLE(HKEY);
ORV_DECLARE_HANDLE(HMENU);
ORV_DECLARE_HANDLE(HACCEL);
ORV_DECLARE_HANDLE(HICON);
ORV_DECLARE_HANDLE(HCURSOR);
ORV_DECLARE_HANDLE(HBRUSH);
ORV_DECLARE_HANDLE(HPEN);
ORV_DECLARE_HANDLE(HFONT);
ORV_DECLARE_HANDLE(HBITMAP);
ORV_DECLARE_HANDLE(HPALETTE);
ORV_DECLARE_HANDLE(HRGN);
ORV_DECLARE_HANDLE(HDC);
ORV_DECLARE_HANDLE(HGLOBAL);
#undef ORV_DECLARE_HANDLE
// As void*, this accepts each of the typed handles above without a cast, but going back to a typed
// handle needs a static_cast.
typedef void* HANDLE;
// A place in one of the class library's lists; null ends a walk.
typedef struct ORV_POSITION__* POSITION;
typedef HANDLE HGDIOBJ;
typedef HINSTANCE HMODULE;
typedef HKEY* PHKEY;

// All bits set, so this is not null: a plain null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#ifndef TRUE
// BOOL is an integer and any nonzero value counts as true, so test against FALSE; a result of 2 is
// true yet differs from TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// The result is unsigned. A packed coordinate of -5 comes out as 0xFFFB, that is 65531, until it
// is cast to SHORT.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#define MAKEWORD(a, b)                                                                                       \
    (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// Low word first: MAKELONG(0x5678, 0x1234) is 0x12345678. The high word is widened to DWORD before
// the shift, since a WORD would be promoted to a signed int.
#define MAKELONG(a, b)                                                                                       \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) |                                          \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The DWORD step keeps the upper half of a 64-bit value zero. MAKELONG(0, 0x8000) is negative, and
// widened directly it would give 0xFFFFFFFF80000000 instead of 0x80000000.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The number itself becomes the pointer value, cut to 16 bits, so the result must be tested with
// IS_INTRESOURCE before it is read as a string.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
// True for each value below 0x10000, null included.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is cut to a byte, so 256
// becomes 0.
#define RGB(r, g, b)                                                                                         \
    (static_cast<COLORREF>((static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8)) |         \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
// The WORD cast drops blue before the shift: 0x000080FF becomes 0x80FF, then 0x80.
#define GetGValue(c) (static_cast<BYTE>((static_cast<WORD>(c)) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

// Win32 error codes (GetLastError and the registry functions).
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_BAD_FORMAT 11L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_HAS_CHILDREN 1020L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TIMEOUT 1460L

// HRESULT helpers used where OLE results are passed around.
#define S_OK static_cast<HRESULT>(0L)
// A success code with the value 1: SUCCEEDED accepts it, so only a comparison with S_OK tells the
// two apart.
#define S_FALSE static_cast<HRESULT>(1L)
// The cast makes the value negative (-2147467259). The bare literal is a positive 64-bit long on
// 64-bit Linux and would not equal an HRESULT holding this code.
#define E_FAIL static_cast<HRESULT>(0x80004005L)
// The low word is a Win32 code: 0x000E is 14, ERROR_OUTOFMEMORY. In E_INVALIDARG it is 0x0057, 87,
// ERROR_INVALID_PARAMETER.
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
// The sign bit marks failure; without the cast, an unsigned argument would pass as success
// whatever its value.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Not for bare Win32 codes: they are positive, so FAILED(ERROR_ACCESS_DENIED) is false.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// Shared by the file, process and registry functions.
typedef struct _FILETIME {
    // The two halves need only 4-byte alignment, so join them by widening the high one to
    // ULONGLONG and shifting it by 32, not by reading the structure through a 64-bit pointer.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// GetLastError/SetLastError: a per-thread error value, as in Win32.
DWORD GetLastError();
// Set it as the last step before returning failure, as a call made in between may replace the
// value.
void SetLastError(DWORD dwErrCode);

// 64-bit offsets and sizes of the structured-storage streams.
typedef union _LARGE_INTEGER {
    // The only member: code that needs the 32-bit halves has to shift and mask this value.
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union _ULARGE_INTEGER {
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// More general HRESULT codes.
#ifndef NOERROR
#define NOERROR static_cast<HRESULT>(0L)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#endif
#ifndef E_POINTER
#define E_POINTER static_cast<HRESULT>(0x80004003L)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFL)
#endif
