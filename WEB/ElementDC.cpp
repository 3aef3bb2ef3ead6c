// CElementDC.
#include "WEB/ElementDC.h"

#include "WEB/PageViewSite.h"
#include "WEB/WebMutexes.h"

// Borrows the caller's DC, or else takes the paint mutex before the view's DC and gives them back
// in the reverse order.
CElementDC::CElementDC(CDC* pDC) : m_pDC(pDC), m_pView(GetActivePageView()) {
    if (m_pView)
        m_nScrollY = m_pView->GetScrollY();
    if (m_pDC || !m_pView)
        return;
    m_pLock = std::make_unique<CSyncLock>(&g_paintMutex);
    m_pDC = m_pView->GetDC();
    m_bOwnDC = m_pDC != nullptr;
}

CElementDC::~CElementDC() {
    if (m_bOwnDC)
        m_pView->ReleaseDC(m_pDC);
}
