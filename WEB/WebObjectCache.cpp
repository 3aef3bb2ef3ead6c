// CWebObject and the disk cache: a body served from it in place of a connection, and a complete reply
// kept in it.
#include "WEB/WebObject.h"

#include "WEB/PageElement.h"
#include "WEB/WebCache.h"

#include <cstdlib>

BOOL CWebObject::FetchFromCache() {
    CWebObjectSite* pSite = GetSite();
    CWebCache* pCache = pSite ? pSite->GetCache() : nullptr;
    if (!pCache || !m_pUrl)
        return FALSE;
    CString strType;
    char* pData = nullptr;
    int nLength = 0;
    if (!pCache->Fetch(*m_pUrl, strType, &pData, &nLength))
        return FALSE;
    FreeBuffer();
    const BOOL bTaken = nLength == 0 || AppendToBuffer(pData, nLength);
    std::free(pData);
    if (!bTaken)
        return FALSE;

    CWeakRef<CWebObject> self(this);
    const int nStarts = m_nStartCount;
    m_bFromCache = TRUE;
    SetState(STATE_READING_CACHE);
    m_bActivateOnElement = m_pParent != nullptr;
    m_bHeaderComplete = TRUE;
    m_strContentType = strType;
    if (!m_pParent || m_bEraseFlag)
        SetPlaced(FALSE);
    m_bClosed = FALSE;
    DispatchContentType();
    if (!self || m_nStartCount != nStarts)
        return TRUE;
    if (m_pElement) {
        if (m_nStartCount > 1 && pSite)
            pSite->ActivatePendingPage();
        if (!self)
            return TRUE;
        if (m_pElement)
            m_pElement->OnDataArrived();
        if (!self)
            return TRUE;
    }
    m_bClosed = TRUE;
    SetState(STATE_DISCONNECTED);
    if (m_pTransferDlg)
        if (CWebObjectSite* pNow = GetSite())
            pNow->SetPendingReleased(TRUE);
    // The end of the data, as at the end of a reply: the element completes, a download is written.
    OnData(nullptr, 0);
    return TRUE;
}

void CWebObject::StoreInCache() {
    // Only a whole 200 reply to a plain GET is kept: an error page, a POST's answer or a page fetched
    // with credentials must not be served later in place of the real one.
    if (m_bFromCache || !m_pUrl || !IsCacheable())
        return;
    CWebObjectSite* pSite = GetSite();
    CWebCache* pCache = pSite ? pSite->GetCache() : nullptr;
    if (!pCache || pSite->IsStopped())
        return;
    pCache->Store(*m_pUrl, m_strContentType, GetBody(), GetBodyLength());
}
