// The Win32 registry functions, kept in one SQLite database per user.
#pragma once

#include "platform/types/WinTypes.h"

typedef DWORD REGSAM;

// The predefined roots. HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Access rights. The combined rights carry the standard read-control bits as in Win32; the standard
// rights have no macros of their own here, so that a word like DELETE stays free for other code.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_EXECUTE 0x00020019
#define KEY_ALL_ACCESS 0x000F003F

// Creation options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Every function returns a Win32 error code (ERROR_SUCCESS on success) and leaves GetLastError alone.
// hKey is a predefined root or a handle that RegCreateKeyEx/RegOpenKeyEx gave. Subkey paths are
// separated by "\"; names compare without letter case and keep the case they were created with. A null
// or empty value name means the key's default value.

// Opens the key, creating it and any missing key on the way. The class, options and security
// attributes are accepted and ignored (every key is non-volatile). *lpdwDisposition, when given, tells
// whether the key was created or already existed.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);

// Closing a predefined root succeeds and does nothing.
LONG RegCloseKey(HKEY hKey);

// With lpData null, stores the value's size in *lpcbData. A buffer too small gives ERROR_MORE_DATA and
// the needed size in *lpcbData.
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
// Stores cbData bytes as given; a REG_SZ writer includes the terminating zero in cbData.
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);

// The short forms: the default value of the subkey as REG_SZ (RegSetValue creates the subkey).
LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);

// Subkeys in case-insensitive name order; ERROR_NO_MORE_ITEMS past the last one. cchName counts the
// terminating zero; a name that does not fit gives ERROR_MORE_DATA.
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
// *lpcchName is the buffer size in, the name's length without the terminator out. Keys have no class:
// *lpcchClass becomes 0; the write time is not kept and reads as zero.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// Values in creation order; name, type and data as in RegEnumKeyEx and RegQueryValueEx.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Deletes the subkey with its values. A key that has subkeys is not deleted (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);

// The file that holds the registry, in Windows form. Returns the length without the terminator; when
// the buffer is too small, the size needed with the terminator.
DWORD AfxGetRegistryFileName(LPSTR lpBuffer, DWORD nBufferLength);
// TRUE when the last registry call that needed the file's lock failed because another process held the
// file beyond the wait the registry allows (a few seconds in all); a write that gets the lock clears it.
BOOL AfxIsRegistryLocked();
