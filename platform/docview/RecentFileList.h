// CRecentFileList: the most recently used files, kept in the application's profile.
#pragma once

#include "platform/classlib/String.h"

#include <vector>

class CRecentFileList {
public:
    // nStart is the first entry's command id; entries are named lpszEntryFormat with their number from 1
    // ("File%d") in section lpszSection.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 0);

    int GetSize() const { return m_nSize; }
    // The entry (empty past the end of the list).
    CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
    const CString& operator[](int nIndex) const { return m_arrNames[nIndex]; }

    // Puts the path first; an entry for the same file (letter case ignored) moves up instead of repeating.
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    // The profile of the application object.
    virtual void ReadList();
    virtual void WriteList();
    virtual ~CRecentFileList() = default;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;

protected:
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_arrNames; // m_nSize entries, empty ones at the end
};
