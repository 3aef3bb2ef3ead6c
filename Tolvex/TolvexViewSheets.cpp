// CTolvexView: Save To Disk of the shown text or of the selected items, the Properties sheets of the
// location and of an item, and the Options sheet.
#include "Tolvex/GopherPlusPage.h"
#include "Tolvex/NotifyPage.h"
#include "Tolvex/PlusPageSocket.h"
#include "Tolvex/SitePage.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "Tolvex/TransfersPage.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/PropSht/MOCompl.h"
#include "framework/PropSht/PropSheet.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commctrl/ListView.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Starts one transfer in the first free slot; FALSE when every slot is running.
BOOL StartSaveTransfer(CGopherListCtrl& list, CTransferRequest request) {
    // A negative slot means every one is taken. That is checked before anything is created, so a
    // refused request leaves the list's transfers as they were.
    const int nSlot = list.TakeTransferSlot();
    if (nSlot < 0)
        return FALSE;
    // The list owns the socket through this slot; storing a new one destroys any earlier socket
    // still held there.
    list.m_transfers[nSlot] = std::make_unique<CTransferSocket>();
    // Marked before the transfer starts, because choosing its file runs a dialog, during which
    // another command can come looking for a slot.
    list.m_slotInUse[nSlot] = TRUE;
    // The request was passed by value, so filling in the slot, folder and options leaves the
    // caller's copy untouched.
    request.nSlot = nSlot;
    request.strDownloadFolder = list.m_strDownloadPath;
    // Read anew for each transfer, so a changed setting applies from the next one started.
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    request.bConfirmOverwrite = general.ReadDWORD("ConfirmFileOverwrite") != 0;
    request.bMinimize = general.ReadDWORD("MinimizeTransferDialog") != 0;
    // The list may be gone once this returns, so nothing after it touches the list.
    list.m_transfers[nSlot]->SaveTransferToDisk(request);
    return TRUE;
}

// The tool bars of the main frame's active document, else of this view's document.
CToolBarArray* ActiveToolBars(COleBaseDoc* pOwnDoc) {
    // Each step may yield null: no application, a main window that is no frame, or an active
    // document of another class. All of them lead to the view's own document, and if that is null
    // too the result is null.
    CWinApp* pApp = AfxGetApp();
    auto* pFrame = dynamic_cast<CFrameWnd*>(pApp ? pApp->m_pMainWnd : nullptr);
    auto* pDoc = pFrame ? dynamic_cast<COleBaseDoc*>(pFrame->GetActiveDocument()) : nullptr;
    if (!pDoc)
        pDoc = pOwnDoc;
    return pDoc ? pDoc->GetToolBarArray() : nullptr;
}

} // namespace

void CTolvexView::SaveSelectionToDisk() {
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    if (IsTextDocument()) {
        CTransferRequest request;
        request.strHost = pList->m_strHost;
        request.nPort = pList->m_nPort;
        // A name carries its type character in front, as column 0 of the listing does: the title
        // "About" is passed as "0About".
        request.strName = "0" + pList->m_strTitle;
        request.strSelector = pList->m_strSelector;
        request.strPlus = pList->m_strPlus;
        request.bAsText = TRUE;
        StartSaveTransfer(*pList, request);
        return;
    }
    // The items are taken as they stand now: each file choice runs a dialog, during which the listing
    // may change or go.
    std::vector<CTransferRequest> requests;
    for (int i = pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = pList->GetNextItem(i, LVNI_SELECTED)) {
        // The row number comes from the list window but indexes the engine's own arrays, so a row
        // beyond either of them is skipped.
        if (i >= pList->m_strActions.GetLength() || i >= pList->m_columns[0].GetSize())
            continue;
        // Other kinds, such as directories, are passed over silently; the text and file items
        // selected beside them are still saved.
        if (pList->m_strActions[i] != GOPHER_ACTION_TEXT && pList->m_strActions[i] != GOPHER_ACTION_FILE)
            continue;
        CTransferRequest request;
        request.strHost = pList->m_columns[2][i];
        request.nPort = GopherPortNumber(pList->m_columns[3][i]);
        request.strName = pList->m_columns[0][i];
        request.strSelector = pList->m_columns[1][i];
        // The item's Gopher+ mark goes to its own transfer only: the engine keeps the mode of the
        // location, so the next listing request is sent as it would have been.
        request.strPlus = pList->m_columns[4][i];
        requests.push_back(request);
    }
    // Tested before each use of pList, since the dialog of the previous transfer may have outlived
    // the list. The first request that finds no slot ends the loop: with five requests and two
    // free slots, two start and the other three are dropped.
    CWeakRef<CGopherListCtrl> list(pList);
    for (const CTransferRequest& request : requests)
        if (!list || !StartSaveTransfer(*pList, request))
            return;
}

void CTolvexView::ShowDirectoryProperties() {
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    CPropSheet sheet(IDS_PROPERTY_SHEET, nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_OKONLY;
    CSitePage site;
    const char chType = GopherTypeOfKind(pList->m_nKind);
    site.m_strSite = pList->m_strHost;
    site.m_strPort = pList->m_strPort;
    site.m_strDescription = pList->m_strTitle;
    site.m_strSelector = pList->m_strSelector;
    site.m_strUrl = BuildGopherUrl(pList->m_strHost, pList->m_strPort, chType, pList->m_strSelector,
                                   pList->GetSearchText());
    site.m_strType = SitePageTypeText(chType);
    // Type 7 is a search; for other types the page's search field stays empty.
    site.m_strSearch = chType == '7' ? pList->GetSearchText() : CString();
    sheet.AddPage(&site);
    sheet.DoModal();
}

void CTolvexView::ShowItemProperties() {
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    const int nItem = pList->GetNextItem(-1, LVNI_SELECTED);
    // With several items selected the sheet describes the first one only; with none it does not
    // open.
    if (nItem < 0 || nItem >= pList->m_columns[0].GetSize())
        return;
    // Copies: the listing may change while the sheet runs.
    const CString strColumn0 = pList->m_columns[0][nItem];
    const CString strSelector = pList->m_columns[1][nItem];
    const CString strHost = pList->m_columns[2][nItem];
    const CString strPort = pList->m_columns[3][nItem];
    // Only a mark of exactly "+" brings the Gopher+ page; any other text in that column leaves the
    // sheet with the site page alone.
    const BOOL bPlus = pList->m_columns[4][nItem] == "+";
    CPropSheet sheet(IDS_PROPERTY_SHEET, nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_OKONLY;
    CSitePage site;
    char chType = strColumn0.IsEmpty() ? 0 : strColumn0[0];
    // These types are all shown as '5', in the URL as well as the type text: "9backup" gives '5',
    // while "1Docs" keeps '1'. Zero is tested first because strchr would find it at the string's
    // terminator.
    if (chType != 0 && std::strchr("469ISMhgp:;<", chType))
        chType = '5';
    site.m_strSite = strHost;
    site.m_strPort = strPort;
    site.m_strDescription = strColumn0.IsEmpty() ? CString() : strColumn0.Mid(1);
    site.m_strSelector = strSelector;
    site.m_strUrl = BuildGopherUrl(strHost, strPort, chType, strSelector, CString());
    site.m_strType = SitePageTypeText(chType);
    CGopherPlusPage plus;
    // Declared after the page it is given, so it is destroyed first and never holds a page that
    // has gone.
    CPlusPageSocket socket;
    sheet.AddPage(&site);
    if (bPlus) {
        socket.GetInfo(strHost, static_cast<UINT>(GopherPortNumber(strPort)), strSelector, &plus);
        sheet.AddPage(&plus);
    }
    sheet.DoModal();
}

void CTolvexView::OnOptions() {
    CTolvexDoc* pDoc = GetDocument();
    CGopherListCtrl* pList = List();
    CNotifyPage notifyPage;
    CTransfersPage transfersPage;
    CPropSheet sheet(IDS_PROPERTY_SHEET, nullptr, 0);
    // The page works on the tool bars of the active document, which need not be this view's.
    MOCompl toolBarPage(ActiveToolBars(pDoc));

    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    transfersPage.m_strDownloadPath = pList ? pList->m_strDownloadPath : CString();
    transfersPage.m_bConfirmOverwrite = general.ReadDWORD("ConfirmFileOverwrite") != 0;
    transfersPage.m_bViewImages = general.ReadDWORD("ViewIncrementalImages") != 0;
    transfersPage.m_bLaunchDownloads = general.ReadDWORD("AutoLaunchDownload") != 0;
    transfersPage.m_bShowHistory = general.ReadDWORD("DisplayTransferHistory") != 0;
    transfersPage.m_bMinimizeDialog = general.ReadDWORD("MinimizeTransferDialog") != 0;
    CWinApp* pApp = AfxGetApp();
    // Confirmation is on unless a stored zero turns it off; it is also on when there is no
    // application object.
    transfersPage.m_bConfirmFileName =
        pApp ? pApp->GetProfileInt("Settings", "ConfirmFileSave", 1) != 0 : TRUE;
    notifyPage.m_bFlashIcon = general.ReadDWORD("NotifyFlashIcon") != 0;
    notifyPage.m_bRestoreApp = general.ReadDWORD("NotifyRestoreApp") != 0;
    notifyPage.m_bPlaySound = general.ReadDWORD("NotifyPlaySound") != 0;
    // The page's choice is an index: 0 when the stored value is nonzero, 1 otherwise.
    notifyPage.m_nNotifyChoice = general.ReadDWORD("NotifyAfterEach") != 0 ? 0 : 1;

    sheet.AddPage(&notifyPage);
    sheet.AddPage(&transfersPage);
    sheet.AddPage(&toolBarPage);
    // The list can go while the sheet is open, and may have been null from the start; the weak
    // reference is false in both cases. Here only the download folder is taken back, and only on
    // OK; StartSaveTransfer hands it to the next transfer.
    CWeakRef<CGopherListCtrl> list(pList);
    if (sheet.DoModal() == IDOK && list)
        pList->m_strDownloadPath = transfersPage.m_strDownloadPath;
}
