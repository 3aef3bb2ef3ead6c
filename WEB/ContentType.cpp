// Content types: codes, descriptions, the dispatch of a body to its element or to disk, the stand-in.
#include "WEB/ContentType.h"

#include "WEB/BitmapCache.h"
#include "WEB/Download.h"
#include "WEB/GifImageElement.h"
#include "WEB/HtmlPage.h"
#include "WEB/JpegImageElement.h"
#include "WEB/TransferDlg.h"
#include "WEB/UnknownObjectElement.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "WEB/XbmImageElement.h"
#include "framework/OleBase/FilePrompts.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBox.h"

#include <memory>

namespace {

struct CTypeEntry {
    const char* pszType;
    int nCode;
    const char* pszDescription;
};

const CTypeEntry kTypes[] = {
    {"text/html", CONTENTTYPE_HTML, "HTML Text"},           {"text/plain", CONTENTTYPE_TEXT, "Plain Text"},
    {"image/gif", CONTENTTYPE_GIF, "Compuserve GIF Image"}, {"image/jpg", CONTENTTYPE_JPEG, "JPEG Image"},
    {"image/jpeg", CONTENTTYPE_JPEG, "JPEG Image"},         {"image/x-xbitmap", CONTENTTYPE_XBM, "X-Bitmap"},
};

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

} // namespace

CString GetMediaType(const CString& strContentType) {
    std::string s = strContentType.str();
    const size_t nSemi = s.find(';');
    if (nSemi != std::string::npos)
        s.erase(nSemi);
    size_t nFirst = 0;
    while (nFirst < s.size() && IsBlank(s[nFirst]))
        ++nFirst;
    size_t nLast = s.size();
    while (nLast > nFirst && IsBlank(s[nLast - 1]))
        --nLast;
    CString strMedia(s.substr(nFirst, nLast - nFirst));
    strMedia.MakeLower();
    return strMedia;
}

int LookupContentTypeCode(const CString& strContentType, int nRequestedKind, CString& strDescription) {
    strDescription = "Unknown";
    const CString strMedia = GetMediaType(strContentType);
    if (strMedia.IsEmpty())
        return nRequestedKind;
    for (const CTypeEntry& entry : kTypes) {
        if (strMedia == entry.pszType) {
            strDescription = entry.pszDescription;
            return entry.nCode;
        }
    }
    return CONTENTTYPE_UNKNOWN;
}

ContentAction ChooseContentAction(int nCode, BOOL bPage, BOOL bSaveToDisk) {
    if (bSaveToDisk)
        nCode = CONTENTTYPE_UNKNOWN;
    switch (nCode) {
    case CONTENTTYPE_HTML:
        return bPage ? CONTENT_HTML_PAGE : CONTENT_UNKNOWN_OBJECT;
    case CONTENTTYPE_TEXT:
        return CONTENT_TEXT_PAGE;
    case CONTENTTYPE_GIF:
        return bPage ? CONTENT_DOWNLOAD : CONTENT_GIF_IMAGE;
    case CONTENTTYPE_JPEG:
        return bPage ? CONTENT_DOWNLOAD : CONTENT_JPEG_IMAGE;
    case CONTENTTYPE_XBM:
        return CONTENT_XBM_IMAGE;
    default:
        return bPage ? CONTENT_DOWNLOAD : CONTENT_UNKNOWN_OBJECT;
    }
}

CStandInElement::CStandInElement(CWebObject* pOwner, ContentAction nAction)
    : CPageElement(pOwner), m_nAction(nAction) {
    // The icon of an unknown object needs no data.
    if (m_nAction == CONTENT_UNKNOWN_OBJECT)
        m_bComplete = TRUE;
}

void CStandInElement::OnDataArrived() {
    ++m_nArrivals;
}

void CStandInElement::OnDataComplete() {
    m_bComplete = TRUE;
}

CSize CStandInElement::GetSize() const {
    if (m_nAction == CONTENT_UNKNOWN_OBJECT || !m_pOwner)
        return CSize(UNKNOWN_WIDTH, UNKNOWN_HEIGHT);
    // Without its decoder an image keeps the place the page reserved for it.
    return CSize(m_pOwner->m_nPlaceholderWidth, m_pOwner->m_nPlaceholderHeight);
}

int CStandInElement::Advance(int* px, int* /*py*/) {
    if (!px)
        return 0;
    *px += GetSize().cx;
    return *px;
}

int CStandInElement::GetBounds(CRect* pRect) {
    if (!pRect)
        return 0;
    const int x = m_pOwner ? m_pOwner->m_x : 0;
    const int y = m_pOwner ? m_pOwner->m_y : 0;
    const CSize size = GetSize();
    pRect->SetRect(x, y, x + size.cx, y + size.cy);
    return pRect->right;
}

BOOL CStandInElement::IsSizePending() {
    return FALSE;
}

void CWebObject::GetContentTypeCode() {
    m_nTypeCode = LookupContentTypeCode(m_strContentType, m_nRequestedKind, m_strTypeDescription);
}

void CWebObject::DispatchContentType() {
    GetContentTypeCode();
    if (m_bSaveToDisk)
        m_nTypeCode = CONTENTTYPE_UNKNOWN;
    const BOOL bPage = m_pParent == nullptr;
    const ContentAction nAction = ChooseContentAction(m_nTypeCode, bPage, m_bSaveToDisk);
    CWebObjectSite* pSite = GetSite();

    // Whatever showed an earlier start of this object goes; an element belongs to one body.
    auto MakeElement = [this](ContentAction nKind) {
        m_pElement = std::make_unique<CStandInElement>(this, nKind);
    };

    switch (nAction) {
    case CONTENT_HTML_PAGE:
    case CONTENT_TEXT_PAGE:
        // An item's text keeps the place the page reserved for it: laid out as a page of its own it would
        // take over the view's scroll sizes.
        if (bPage)
            m_pElement = std::make_unique<CHtmlPage>(this, nAction == CONTENT_TEXT_PAGE);
        else
            MakeElement(nAction);
        g_bitmapCache.RemoveAll();
        if (bPage && m_bActivateOnElement && pSite)
            pSite->ActivatePendingPage();
        return;
    case CONTENT_XBM_IMAGE:
        m_pElement.reset();
        m_pElement = std::make_unique<CXbmImageElement>(this);
        if (bPage && m_bActivateOnElement && pSite)
            pSite->ActivatePendingPage();
        return;
    case CONTENT_GIF_IMAGE:
        m_pElement.reset();
        m_pElement = std::make_unique<CGifImageElement>(this);
        return;
    case CONTENT_JPEG_IMAGE:
        m_pElement.reset();
        m_pElement = std::make_unique<CJpegImageElement>(this);
        return;
    case CONTENT_UNKNOWN_OBJECT:
        // An HTML item is not laid out in place of an image.
        if (m_nTypeCode == CONTENTTYPE_HTML)
            SetPlaced(FALSE);
        m_nTypeCode = CONTENTTYPE_UNKNOWN;
        Close();
        m_bClosed = TRUE;
        SetState(STATE_DISCONNECTED);
        FreeBuffer();
        m_nContentLength = 0;
        m_nUsed = 0;
        m_nBodyOffset = 0;
        m_nCapacity = 0;
        m_pElement.reset();
        m_pElement = std::make_unique<CUnknownObjectElement>(this);
        m_bEnded = TRUE;
        if (m_pParent)
            m_pParent->Draw(nullptr);
        return;
    case CONTENT_DOWNLOAD:
        break;
    }

    // A page that is not shown is saved to disk.
    m_nTypeCode = CONTENTTYPE_UNKNOWN;
    m_bDownloadActive = TRUE;
    SetState(STATE_DISCONNECTED);
    if (pSite)
        pSite->AddDownload(this);
    CWeakRef<CWebObject> self(this);
    if (!IsSuccessStatus()) {
        // An error page, or the body of a redirect not followed, is not the file that was asked for.
        Close();
        m_bClosed = TRUE;
        CString strText;
        strText.Format(DOWNLOAD_STATUS_TEXT, m_nStatusCode, m_reply.GetReason().GetString());
        ReportFailedDownload(strText);
        if (!self)
            return;
        EndDownload(TRUE);
        if (CWebObjectSite* pNow = GetSite())
            pNow->SetPendingReleased(TRUE);
        return;
    }
    // The body goes to a file from here on, so a download of any size holds no more than a read in memory.
    StartDownloadFile();
    // The download path stays empty until the user has chosen one: an end of the reply that arrives
    // while the prompt is open then writes nothing, and is handled once the prompt returns.
    m_strDownloadPath.Empty();
    CString strPath =
        ProposeDownloadName(m_pUrl && m_pUrl->GetText() ? CString(m_pUrl->GetText()) : CString());
    CWinApp* pApp = AfxGetApp();
    const BOOL bConfirm =
        pApp ? static_cast<int>(pApp->GetProfileInt("Settings", "Confirm Filename", 1)) : TRUE;
    const BOOL bChosen = PromptForSavePath(bConfirm, strPath, "Save To Disk", "", "", nullptr);
    if (!self)
        return;
    SetState(STATE_DISCONNECTED);
    if (!bChosen) {
        EndDownload(TRUE);
        if (CWebObjectSite* pNow = GetSite())
            pNow->SetPendingReleased(TRUE);
        return;
    }
    m_strDownloadPath = strPath;
    if (m_bClosed || m_bEndSignalled) {
        // The whole reply arrived while the user chose the file.
        EndDownload(FALSE);
        return;
    }
    m_pTransferDlg = std::make_unique<CTransferDlg>(this, "Downloading...", "", nullptr);
    m_pTransferDlg->SetFileName(m_strDownloadPath);
    m_pTransferDlg->SetRange(100);
    m_pTransferDlg->SetPos(0);
    m_pProgressShownFor = m_pTransferDlg.get();
    m_nProgressShown = 0;
}
