// CRegistryKey: the suite's one way to read and write a registry key; LoadSuiteString.
#pragma once

#include "platform/classlib/String.h"
#include "platform/registry/Registry.h"
#include "platform/types/WinTypes.h"

// Section codes of CRegistryKey(HKEY, int, const char*): the suite key path followed by the section.
enum {
    REGKEY_GENERAL = 0,  // "General", used with HKEY_CURRENT_USER
    REGKEY_CLSID = 1,    // "CLSID", used with HKEY_LOCAL_MACHINE
    REGKEY_SCHEMES = 2,  // "Schemes", used with HKEY_LOCAL_MACHINE
    REGKEY_URLTYPES = 3, // "URLTypes", used with HKEY_LOCAL_MACHINE
    REGKEY_NAMED = 4     // the name the caller passes
};

// A key for one job. Every operation opens the key afresh (creating it when missing) and closes it
// before returning, so the object never holds a handle. Failures are traced and turned into an empty
// string, 0, a null buffer or FALSE.
class CRegistryKey {
public:
    // Base path: the suite key path followed by the application's name (the program's profile key).
    explicit CRegistryKey(HKEY hRoot);
    // Base path: strPath, relative to the root.
    CRegistryKey(HKEY hRoot, const CString& strPath);
    // Base path: the suite key path followed by the section; pszName is used only with REGKEY_NAMED.
    CRegistryKey(HKEY hRoot, int nSection, const char* pszName);
    // The same root and base path; the current path starts at the base path again.
    CRegistryKey(const CRegistryKey& other);
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey();

    // Appends a relative name to the current path; "\" alone goes back to the base path; "\name" sets
    // the current path to base path + "\name".
    void SetSubKey(const CString& strName);
    // Creates or opens the key that SetSubKey(strName) would move to, then moves there whether or not
    // that worked. TRUE when the key was created or opened.
    BOOL CreateSubKey(const CString& strName);

    // Creates or opens the current key with read, create-subkey and set-value rights; null on failure.
    HKEY Open();
    LONG Close(HKEY hKey);
    // A new buffer with the value (delete[] it) and its type and size; null on failure.
    BYTE* QueryValue(const char* pszName, DWORD* pType, DWORD* pSize);
    // A null name writes the key's default value.
    void SetValue(const char* pszName, DWORD dwType, const BYTE* pData, DWORD dwSize);

    // The value's text when it is a REG_SZ, else empty. The reference stays valid until the next
    // ReadString on this object, which overwrites it.
    const CString& ReadString(const CString& strName);
    DWORD ReadDWORD(const CString& strName);
    // A new buffer (delete[] it) and its size when the value is REG_BINARY; else null and size 0.
    BYTE* ReadBinary(const CString& strName, DWORD* pSize);
    const CString& ReadDefaultString();
    DWORD ReadDefaultDWORD();
    BYTE* ReadDefaultBinary(DWORD* pSize);

    void WriteString(const CString& strName, const CString& strValue);
    void WriteDWORD(const CString& strName, DWORD dwValue);
    void WriteBinary(const CString& strName, const BYTE* pData, DWORD dwSize);
    void WriteDefaultString(const CString& strValue);
    void WriteDefaultDWORD(DWORD dwValue);
    void WriteDefaultBinary(const BYTE* pData, DWORD dwSize);

    // The same, with the name taken from string nID of the module.
    const CString& ReadString(UINT nID, HINSTANCE hModule);
    DWORD ReadDWORD(UINT nID, HINSTANCE hModule);
    BYTE* ReadBinary(UINT nID, DWORD* pSize, HINSTANCE hModule);
    void WriteString(UINT nID, const CString& strValue, HINSTANCE hModule);
    void WriteDWORD(UINT nID, DWORD dwValue, HINSTANCE hModule);
    void WriteBinary(UINT nID, const BYTE* pData, DWORD dwSize, HINSTANCE hModule);
    BOOL SubKeyExists(UINT nID, HINSTANCE hModule);
    BOOL ValueExists(UINT nID, HINSTANCE hModule);

    BOOL SubKeyExists(const CString& strName);
    BOOL ValueExists(const CString& strName);

    // Name of subkey or value number nIndex of the current key; FALSE past the end.
    BOOL EnumKey(int nIndex, CString& strName);
    BOOL EnumValue(int nIndex, CString& strName);

    // Deletes the subkey, with its whole tree when it has subkeys. FALSE when neither delete worked.
    BOOL DeleteSubKey(const CString& strName);
    BOOL DeleteValue(const CString& strName);

    const CString& GetBasePath() const { return m_strBasePath; }
    const CString& GetCurrentPath() const { return m_strCurrentPath; }
    HKEY GetRootKey() const { return m_hRootKey; }

private:
    // Deletes parent\strName and everything below it.
    static BOOL DeleteKeyTree(HKEY hParent, const CString& strName);
    // The current path as handed to the system: leading "\" skipped.
    const char* SystemPath() const;

    CString m_strBasePath;
    CString m_strCurrentPath;
    CString m_strScratch;
    HKEY m_hRootKey;
};

// String nID of the module, at most 1,022 characters; empty when the module is null or lacks it.
CString LoadSuiteString(HINSTANCE hModule, UINT nID);
