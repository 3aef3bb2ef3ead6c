// CElementDC: the device context an element draws into: the caller's, or else the view's, held under
// the paint mutex that every party drawing into the view holds.
#pragma once

#include "framework/OleBase/SyncLock.h"

#include <memory>

class CDC;
class CPageViewSite;

class CElementDC {
public:
    explicit CElementDC(CDC* pDC);
    ~CElementDC();
    CElementDC(const CElementDC&) = delete;
    CElementDC& operator=(const CElementDC&) = delete;

    // Null when there is neither a DC nor a view.
    CDC* GetDC() const { return m_pDC; }
    // Page y less this is the DC's y: the view's scroll position (the DCs draw in client coordinates).
    int GetScrollY() const { return m_nScrollY; }

private:
    CDC* m_pDC;
    CPageViewSite* m_pView;
    std::unique_ptr<CSyncLock> m_pLock;
    BOOL m_bOwnDC = FALSE;
    int m_nScrollY = 0;
};
