// CWebDoc: another program's document shown in place: the hand-off file, the embedded item and its end.
#include "WEB/WebDoc.h"

#include "WEB/Url.h"
#include "WEB/WebCntrItem.h"
#include "framework/OleBase/DocHeader.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SchemeRegistration.h"
#include "platform/classlib/Archive.h"
#include "platform/docview/View.h"
#include "platform/kernel/FileSystem.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"

namespace {

// Writes the hand-off file: a compound file of the class holding in "Contents" the header with the
// value 1 and the URL alone. FALSE when it cannot be made.
BOOL WriteHandOffFile(const char* pszFile, REFCLSID clsid, const CString& strURL) {
    IStorage* pStorage = nullptr;
    if (StgCreateDocfile(pszFile, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                         &pStorage) != S_OK)
        return FALSE;
    WriteClassStg(pStorage, clsid);
    IStream* pStream = nullptr;
    if (pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream) !=
        S_OK) {
        pStorage->Release();
        return FALSE;
    }
    BOOL bWritten = TRUE;
    {
        COleStreamFile file(pStream);
        try {
            CArchive ar(&file, CArchive::store, 512);
            WriteArchiveLong(ar, 1);
            WriteArchiveStrings(ar, strURL, CString(), CString());
            ar.Close();
        } catch (CException&) {
            bWritten = FALSE;
        }
        file.Close();
    }
    if (bWritten)
        bWritten = pStorage->Commit(STGC_ONLYIFCURRENT) == S_OK;
    pStorage->Release();
    return bWritten;
}

} // namespace

CView* CWebDoc::GetFirstView() const {
    POSITION pos = GetFirstViewPosition();
    return pos ? GetNextView(pos) : nullptr;
}

void CWebDoc::SetViewClientEdge(BOOL bEdge) {
    if (CView* pView = GetFirstView(); pView && pView->GetSafeHwnd())
        pView->ModifyStyleEx(bEdge ? 0 : WS_EX_CLIENTEDGE, bEdge ? WS_EX_CLIENTEDGE : 0);
}

void CWebDoc::OpenOtherScheme(CUrl* pUrl) {
    if (m_pInPlaceItem || !pUrl)
        return;
    const char* pszScheme = pUrl->GetScheme();
    CString strClassId;
    if (pszScheme && *pszScheme) {
        CRegistryKey types(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
        strClassId = types.ReadString(CString(pszScheme));
    }
    if (strClassId.IsEmpty()) {
        CString strMessage("Unrecognized URL type");
        if (pszScheme && *pszScheme)
            strMessage.Format("Unrecognized URL type \"%s\".", pszScheme);
        AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CLSID clsid = CLSID_NULL;
    CLSIDFromString(strClassId, &clsid);
    char szFolder[260] = {};
    GetTempPath(sizeof szFolder, szFolder);
    char szFile[260 + 16] = {};
    GetTempFileName(szFolder, "afx", 0, szFile);

    // The file goes on every way out, also when it could not be written.
    if (!WriteHandOffFile(szFile, clsid, CString(pUrl->GetText() ? pUrl->GetText() : ""))) {
        DeleteFile(szFile);
        return;
    }

    BeginWaitCursor();
    m_pInPlaceItem = nullptr;
    auto* pItem = new CWebCntrItem(this);
    m_pInPlaceItem = pItem;
    // A message box of the item's runs a message loop; what it runs leaves the item being made alone.
    m_bMakingItem = TRUE;
    if (!pItem->CreateFromFile(szFile, clsid, OLERENDER_DRAW, 0, nullptr) ||
        !pItem->DoVerb(OLEIVERB_SHOW, GetFirstView(), nullptr)) {
        m_pInPlaceItem = nullptr;
        delete pItem;
    } else if (pItem->GetItemState() == COleClientItem::activeUIState ||
               (pItem->GetItemState() == COleClientItem::openState && !AfxOleCanEmbedWindows())) {
        // Where the display cannot hold the other program's window, its own window shows the document
        // instead, and the item is kept as one in place would be.
        if (CWnd* pWnd = pItem->GetInPlaceWindow())
            pWnd->SetFocus();
        if (!m_bFromPageList)
            AddToPageList(pUrl);
        m_bFromPageList = FALSE;
    } else {
        // Shown anywhere but in the browser's window: it is not kept.
        pItem->Close(OLECLOSE_SAVEIFDIRTY);
        m_pInPlaceItem = nullptr;
        delete pItem;
    }
    m_bMakingItem = FALSE;
    EndWaitCursor();
    DeleteFile(szFile);
    if (m_pInPlaceItem)
        SetViewClientEdge(FALSE);
}

void CWebDoc::EndInPlaceItem() {
    if (!m_pInPlaceItem || m_bMakingItem)
        return;
    CWebCntrItem* pItem = m_pInPlaceItem;
    m_pInPlaceItem = nullptr;
    SetViewClientEdge(TRUE);
    pItem->Deactivate();
    m_retiredItems.push_back(pItem);
}

void CWebDoc::OnInPlaceItemClosed(CWebCntrItem* pItem) {
    if (m_pInPlaceItem != pItem || m_bMakingItem)
        return;
    // The other program ended by itself: its page is left, the back/forward list keeps it.
    m_pInPlaceItem = nullptr;
    SetViewClientEdge(TRUE);
    m_retiredItems.push_back(pItem);
    FreeURLText();
    UpdateHistoryTitle();
    RedrawFirstView();
}

void CWebDoc::ReleaseRetired() {
    m_retired.clear();
    for (CWebCntrItem* pItem : m_retiredItems)
        delete pItem;
    m_retiredItems.clear();
}
