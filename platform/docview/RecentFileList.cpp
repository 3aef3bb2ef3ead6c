// CRecentFileList: the order of the recently used files and their entries in the profile.
#include "platform/docview/RecentFileList.h"

#include "platform/docview/WinApp.h"

#include <algorithm>

namespace {

// Keeps a fixed number of paths, newest first, and moves them to and from numbered profile
// entries. The list always has m_nSize slots, with unused ones empty, so Add and Remove shift
// strings and never resize it. ReadList and WriteList do nothing without an application object;
// changes reach the profile only through WriteList.
CString EntryName(const CString& strFormat, int nIndex) {
    CString strEntry;
    strEntry.Format(strFormat, nIndex + 1);
    return strEntry;
}

} // namespace

// m_arrNames takes its length from m_nSize, which must stay declared before it. A negative size
// becomes 0.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(std::max(nSize, 0)), m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames(static_cast<size_t>(m_nSize)) {}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    // Copied first because the argument may point into an entry that the shift overwrites.
    CString strPath = lpszPathName;
    // The same file moves to the top; otherwise the oldest entry drops off the end.
    int nFound = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (m_arrNames[i].CompareNoCase(strPath) == 0) {
            nFound = i;
            break;
        }
    // With A, B, C, adding C gives C, A, B; adding D gives D, A, B.
    for (int i = nFound; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = strPath;
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i + 1 < m_nSize; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::ReadList() {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    int nFilled = 0;
    for (int i = 0; i < m_nSize; ++i) {
        CString strName = pApp->GetProfileString(m_strSectionName, EntryName(m_strEntryFormat, i), "");
        // Gaps in the profile close up.
        if (!strName.IsEmpty())
            m_arrNames[nFilled++] = strName;
    }
    for (int i = nFilled; i < m_nSize; ++i)
        m_arrNames[i].Empty();
}

void CRecentFileList::WriteList() {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString strEntry = EntryName(m_strEntryFormat, i);
        // An empty slot passes null, so a path stored there earlier does not come back.
        if (m_arrNames[i].IsEmpty())
            pApp->WriteProfileString(m_strSectionName, strEntry, nullptr);
        else
            pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[i]);
    }
}
