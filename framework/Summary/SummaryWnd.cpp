// CSummaryWnd: creation and placement, the rows of transferred files, and their commands.
#include "framework/Summary/SummaryWnd.h"

#include "framework/OleBase/OleBaseDoc.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Icon.h"
#include "platform/kernel/FileSystem.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/user/KeyState.h"
#include "platform/user/MessageBox.h"

#include <cstdio>

namespace {

// The document's end takes its summary window with it.
void DestroySummaryWnd(CSummaryWnd* pWnd) {
    // DestroyWindow sends WM_DESTROY before it returns, so OnDestroy has already stored the
    // window's place and emptied the list. The frame deletes itself as its window goes, so pWnd
    // must not be used afterwards.
    CWnd* pSummary = pWnd;
    pSummary->DestroyWindow();
}

CWnd* MainWindow() {
    CWinApp* pApp = AfxGetApp();
    // Null without an application object or a main window; callers have to allow for both.
    return pApp ? pApp->m_pMainWnd : nullptr;
}

int ProfileInt(LPCTSTR lpszEntry, int nDefault) {
    CWinApp* pApp = AfxGetApp();
    // GetProfileInt returns an unsigned value. The cast brings back negative offsets, which occur
    // when the window was closed to the left of or above the main window.
    return pApp ? static_cast<int>(pApp->GetProfileInt(SUMMARY_SECTION, lpszEntry, nDefault)) : nDefault;
}

// The width the main window spends around its view; twice the sizing border while it is minimised.
int FrameWidth(CWnd* pMain, BOOL bMainIconic) {
    auto* pFrame = dynamic_cast<CFrameWnd*>(pMain);
    CView* pView = pFrame ? pFrame->GetActiveView() : nullptr;
    if (!pMain || bMainIconic || !pView || !pView->GetSafeHwnd())
        return 2 * GetSystemMetrics(SM_CXFRAME);
    CRect rcMain, rcView;
    pMain->GetWindowRect(&rcMain);
    pView->GetWindowRect(&rcView);
    // A main window 800 wide around a view 780 wide gives 20. The floor of 0 keeps the default
    // width from dropping below that of the columns.
    const int nWidth = rcMain.Width() - rcView.Width();
    return nWidth > 0 ? nWidth : 0;
}

CString* RowPath(DWORD_PTR dwData) {
    // A row's data is a heap CString that the row owns: AddTransfer allocates it,
    // OnListEndLabelEdit replaces it and OnListDeleteItem frees it.
    return reinterpret_cast<CString*>(dwData);
}

} // namespace

void SplitSummaryPath(const CString& strPath, CString& strFolder, CString& strName) {
    // "C:\Temp\a.tar.gz" gives "C:\Temp" and "a.tar"; "C:a.txt" gives "C:" and "a". For "a.txt"
    // nSep stays -1, so the folder is empty and the name starts at index 0.
    int nSep = strPath.ReverseFind('\\');
    if (nSep >= 0) {
        strFolder = strPath.Left(nSep);
    } else {
        nSep = strPath.ReverseFind(':');
        strFolder = nSep >= 0 ? strPath.Left(nSep + 1) : CString();
    }
    strName = strPath.Mid(nSep + 1);
    // The dot is looked for in the name alone, so one in a folder's name cuts nothing off.
    const int nDot = strName.ReverseFind('.');
    if (nDot >= 0)
        strName = strName.Left(nDot);
}

// The ON_NOTIFY entries name control 0, the ID under which OnCreate makes the list; the two must
// change together.
IMPLEMENT_DYNCREATE(CSummaryWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CSummaryWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_MESSAGE(WM_WININICHANGE, OnWinIniChange)
ON_WM_RBUTTONUP()
ON_NOTIFY(LVN_KEYDOWN, 0, OnListKeyDown)
ON_NOTIFY(LVN_DELETEITEM, 0, OnListDeleteItem)
ON_NOTIFY(LVN_ENDLABELEDIT, 0, OnListEndLabelEdit)
ON_NOTIFY(NM_RETURN, 0, OnListOpen)
ON_NOTIFY(NM_DBLCLK, 0, OnListOpen)
ON_NOTIFY(NM_RCLICK, 0, OnListRightClick)
ON_COMMAND(ID_SUMMARY_OPEN, OnOpen)
ON_COMMAND(ID_SUMMARY_DELETE, OnDelete)
ON_COMMAND(ID_SUMMARY_RENAME, OnRename)
END_MESSAGE_MAP()

CSummaryWnd::CSummaryWnd() {
    SetSummaryWndDestroyer(&DestroySummaryWnd);
    // With no background brush the client area is not erased by default; the list covers it, as
    // OnSize stretches it over the whole area.
    m_strClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr,
                                     LoadIcon(nullptr, IDI_ASTERISK));
}

CSummaryWnd::~CSummaryWnd() = default;

BOOL CSummaryWnd::CreateSummary() {
    CWnd* pMain = MainWindow();
    const BOOL bMainIconic = pMain && pMain->IsIconic();
    CRect rcMain(0, 0, 0, 0);
    // A minimised main window has no useful position, so the stored offsets then count from the
    // screen's origin.
    if (pMain && !bMainIconic)
        pMain->GetWindowRect(&rcMain);
    const int nFrame = FrameWidth(pMain, bMainIconic);

    int x = rcMain.left + ProfileInt("XPos", 50);
    int y = rcMain.top + ProfileInt("YPos", 50);
    // 590 is the sum of the column widths set in OnCreate, 120 + 120 + 50 + 120 + 180, so the
    // default shows them all. A changed column width needs a change here and in the fallback
    // below.
    int cx = ProfileInt("Width", nFrame + 590);
    int cy = ProfileInt("Height", 200);
    const int cxDesktop = GetSystemMetrics(SM_CXSCREEN);
    const int cyDesktop = GetSystemMetrics(SM_CYSCREEN);
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // Leaves ten pixels within reach at the right edge: on a screen 1920 wide, x is at most 1910.
    if (x > cxDesktop - 10)
        x = cxDesktop - 10;
    if (y > cyDesktop - 10)
        y = cyDesktop - 10;
    // Covers stored sizes too small to see or grab, including zero and negative ones.
    if (cx < 10)
        cx = nFrame + 590;
    if (cy < 10)
        cy = 200;

    // Create sends WM_CREATE, so on success OnCreate has already built the list and its columns.
    if (!Create(m_strClass, "Transfer Summary", WS_POPUP | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                CRect(x, y, x + cx, y + cy), pMain))
        return FALSE;
    // Creation gives the rectangle to the client area; the stored one is the whole window's, frame
    // included, as GetWindowRect reports it on closing.
    SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (bMainIconic)
        ShowWindow(SW_SHOWMINIMIZED);
    return TRUE;
}

BOOL CSummaryWnd::FileTexts(LPCTSTR lpszPath, CString& strSize, CString& strCreated) {
    CFileStatus status;
    // On this failure neither text has been touched, and callers take FALSE to mean that the file
    // is gone.
    if (!CFile::GetStatus(lpszPath, status))
        return FALSE;
    // A started kilobyte counts as a whole one.
    const DWORD dwKB = (static_cast<DWORD>(status.m_size) + 1023) / 1024;
    strSize = m_locale.FormatNumber(static_cast<LONG>(dwKB)) + "KB";
    time_t tCreated = 0;
    // Where no creation time is to be had, the column shows the time of the last change.
    if (!AfxGetFileCreationTime(lpszPath, &tCreated))
        tCreated = status.m_mtime;
    strCreated = m_locale.FormatDateTime(tCreated, FALSE);
    return TRUE;
}

void CSummaryWnd::AddTransfer(CString strPath) {
    CString strFolder, strName;
    SplitSummaryPath(strPath, strFolder, strName);

    CString strSize, strCreated;
    // A path without a readable file adds no row, but the window is still restored below.
    if (FileTexts(strPath, strSize, strCreated)) {
        CString strType;
        int nImage = -1;
        m_icons.LookupFile(strPath, strType, &nImage);
        auto* pData = new CString(strPath);
        // The row owns the copy only once it exists. If the insertion fails, no LVN_DELETEITEM
        // will come for it, so it is freed here.
        if (m_list.InsertRow(-1, nImage, reinterpret_cast<DWORD_PTR>(pData),
                             {strName, strFolder, strSize, strType, strCreated, nullptr}) < 0)
            delete pData;
    }
    CWnd* pMain = MainWindow();
    // Having no main window counts as one that is not minimised.
    if ((!pMain || !pMain->IsIconic()) && IsIconic())
        ShowWindow(SW_SHOWNORMAL);
}

void CSummaryWnd::RefreshRows() {
    // Comes first because FileTexts formats both texts through m_locale.
    m_locale.Refresh();
    // i moves on only past rows that stay. If row 1 of three goes, the old row 2 becomes row 1 and
    // is read next; the count is taken again each round for the same reason.
    for (int i = 0; i < m_list.GetItemCount();) {
        CString* pPath = RowPath(m_list.GetItemData(i));
        if (!pPath) {
            ++i;
            continue;
        }
        CString strSize, strCreated;
        // Columns 2 and 4 are Size and Created in OnCreate's order. When the row is deleted
        // instead, OnListDeleteItem frees the path, so pPath is no longer valid after that.
        if (FileTexts(*pPath, strSize, strCreated)) {
            m_list.SetItemText(i, 2, strSize);
            m_list.SetItemText(i, 4, strCreated);
            ++i;
        } else if (!m_list.DeleteItem(i)) {
            // Steps over a row that could not be deleted, which would otherwise hold the loop here
            // for good.
            ++i;
        }
    }
}

// --- Window messages --------------------------------------------------------------------------------------

int CSummaryWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The empty rectangle is enough because OnSize gives the list its real size. Returning -1
    // makes the creation of the whole window fail.
    if (!m_list.Create(WS_VISIBLE | LVS_OWNERDRAWFIXED | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                       CRect(0, 0, 0, 0), this, 0, m_icons.GetImageList(0), m_icons.GetImageList(1), nullptr))
        return -1;
    m_list.AddColumn(0, "Name", 120, LVCFMT_LEFT);
    m_list.AddColumn(1, "In Folder", 120, LVCFMT_LEFT);
    m_list.AddColumn(2, "Size", 50, LVCFMT_RIGHT);
    m_list.AddColumn(3, "Type", 120, LVCFMT_LEFT);
    m_list.AddColumn(4, "Created", 180, LVCFMT_LEFT);
    return 0;
}

void CSummaryWnd::OnDestroy() {
    CFrameWnd::OnDestroy();
    // Child windows still exist during the parent's WM_DESTROY, so the list can send its
    // LVN_DELETEITEM for each row and OnListDeleteItem frees the paths.
    m_list.DeleteAllItems();
    CWnd* pMain = MainWindow();
    // A minimised window's rectangle is not its normal place, and offsets from a minimised main
    // window would mean nothing, so the values stored earlier stay.
    if ((pMain && pMain->IsIconic()) || IsIconic())
        return;
    CRect rc, rcMain(0, 0, 0, 0);
    GetWindowRect(&rc);
    if (pMain)
        pMain->GetWindowRect(&rcMain);
    if (CWinApp* pApp = AfxGetApp()) {
        // A left edge at 350 with the main window at 300 is stored as 50; CreateSummary adds the
        // main window's left edge at that time. Without a main window the offset is the screen
        // position itself.
        pApp->WriteProfileInt(SUMMARY_SECTION, "XPos", rc.left - rcMain.left);
        pApp->WriteProfileInt(SUMMARY_SECTION, "YPos", rc.top - rcMain.top);
        pApp->WriteProfileInt(SUMMARY_SECTION, "Width", rc.Width());
        pApp->WriteProfileInt(SUMMARY_SECTION, "Height", rc.Height());
    }
}

void CSummaryWnd::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    // A size message can only be passed on once the list has a window.
    if (m_list.GetSafeHwnd())
        m_list.MoveWindow(0, 0, cx, cy);
}

LRESULT CSummaryWnd::OnWinIniChange(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT lResult = Default();
    RefreshRows();
    return lResult;
}

void CSummaryWnd::OnRButtonUp(UINT nFlags, CPoint point) {
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    CPoint ptList = ptScreen;
    m_list.ScreenToClient(&ptList);
    UINT nHitFlags = 0;
    m_list.HitTestEx(ptList, &nHitFlags);
    // OnListRightClick and the list's keyboard handler both send their request here in this
    // window's client coordinates, so this one test decides for mouse and keyboard alike. Off the
    // rows no menu appears.
    if (nHitFlags & LVHT_ONITEM) {
        CMenu menu;
        if (menu.CreatePopupMenu()) {
            menu.AppendMenu(MF_STRING, ID_SUMMARY_OPEN, "Open");
            menu.AppendMenu(MF_SEPARATOR);
            menu.AppendMenu(MF_STRING, ID_SUMMARY_DELETE, "&Delete");
            menu.AppendMenu(MF_STRING, ID_SUMMARY_RENAME, "Rena&me");
            MENUITEMINFO info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE;
            // Marks Open as the default entry, matching what a double click or Enter does. The
            // state is replaced as a whole, so the entry is also enabled and unchecked.
            info.fState = MFS_DEFAULT;
            ::SetMenuItemInfo(menu, ID_SUMMARY_OPEN, FALSE, &info);
            menu.TrackPopupMenu(TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
        }
    }
    CFrameWnd::OnRButtonUp(nFlags, point);
}

// --- List notifications -------------------------------------------------------------------------------

void CSummaryWnd::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
    // GetKeyState is negative while a key is down, so Delete acts only without Shift, Ctrl and
    // Alt.
    if (pKey->wVKey == VK_DELETE && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0)
        OnDelete();
    *pResult = 0;
}

void CSummaryWnd::OnListDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Runs for single deletions and for DeleteAllItems alike, so code that removes a row must not
    // free its path as well. Deleting a null pointer does nothing, which covers rows without a
    // path.
    delete RowPath(static_cast<DWORD_PTR>(pItem->lParam));
    *pResult = 0;
}

void CSummaryWnd::OnListEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    // The list never takes the text itself: the row is rewritten here once the file has its new name.
    *pResult = FALSE;
    const auto* pInfo = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    const int nRow = pInfo->item.iItem;
    CString* pOldPath = RowPath(m_list.GetItemData(nRow));
    // A null text means the edit was cancelled. It must not reach EndEditItem, which would drop
    // the row.
    if (!pOldPath || !pInfo->item.pszText)
        return;
    CString strText = pInfo->item.pszText;
    // "/" separates folders on the host as "\" does in the path: either would move the file.
    if (strText.IsEmpty() || strText.FindOneOf("\\:/") >= 0)
        return;

    const CString strOldName = pOldPath->Mid(pOldPath->ReverseFind('\\') + 1);
    const int nOldDot = strOldName.ReverseFind('.');
    const CString strFolder = m_list.GetItemText(nRow, 1);
    // A bare name stays where it was rather than moving to the root.
    CString strNewPath = strFolder.IsEmpty() ? strText : strFolder + "\\" + strText;
    // The label shows no extension, so the old one is put back: "report.txt" edited to "notes"
    // becomes "notes.txt", and "notes.doc" becomes "notes.doc.txt".
    if (nOldDot >= 0)
        strNewPath += strOldName.Mid(nOldDot);
    try {
        // The file is renamed before the row is touched, so a failure leaves label, path and file
        // as they were.
        CFile::Rename(*pOldPath, strNewPath);
    } catch (CFileException&) {
        return;
    }

    // A file that had no extension can gain one: "data" edited to "data.csv" gets a new icon and
    // type and the label "data". The search starts at index 1, so ".csv" is taken as a plain name
    // and the label cannot become empty.
    if (nOldDot < 0 && strText.Find('.', 1) >= 0) {
        CString strType;
        int nImage = -1;
        m_icons.LookupFile(strNewPath, strType, &nImage);
        m_list.SetItemImage(nRow, nImage);
        m_list.SetItemText(nRow, 3, strType);
        strText = strText.Left(strText.ReverseFind('.'));
    }
    // strText is not empty here. An empty one would make EndEditItem delete the row, and with it
    // the path that is still freed below.
    m_list.EndEditItem(nRow, strText);
    // The row receives its new path before the old one is freed, so it never points at freed
    // memory.
    m_list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(new CString(strNewPath)));
    delete pOldPath;
}

void CSummaryWnd::OnListOpen(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    OnOpen();
    *pResult = 0;
}

void CSummaryWnd::OnListRightClick(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    CPoint point;
    // The cursor's position is converted to this window's client coordinates, which OnRButtonUp
    // expects as from a real mouse message.
    GetCursorPos(&point);
    ScreenToClient(&point);
    SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    *pResult = 0;
}

// --- Commands -------------------------------------------------------------------------------------------

void CSummaryWnd::OnOpen() {
    for (int i = m_list.GetNextSelected(-1); i != -1; i = m_list.GetNextSelected(i))
        if (CString* pPath = RowPath(m_list.GetItemData(i)))
            m_icons.OpenFile(*pPath);
}

void CSummaryWnd::OnDelete() {
    try {
        // The files go first and the rows only after the loop, so row numbers stay valid
        // throughout. A file that is already gone is skipped, yet its row is removed with the
        // others.
        for (int i = m_list.GetNextSelected(-1); i != -1; i = m_list.GetNextSelected(i)) {
            CString* pPath = RowPath(m_list.GetItemData(i));
            CFileStatus status;
            if (pPath && CFile::GetStatus(*pPath, status))
                CFile::Remove(*pPath);
        }
    } catch (CFileException& e) {
        char szMessage[512] = {};
        // The fallback text names the file when the exception has no message of its own.
        if (!e.GetErrorMessage(szMessage, sizeof szMessage))
            std::snprintf(szMessage, sizeof szMessage, "%s could not be deleted.",
                          e.m_strFileName.str().c_str());
        AfxMessageBox(szMessage, MB_OK | MB_ICONEXCLAMATION);
        // The first failure ends the run with all rows still listed; RefreshRows later drops those
        // whose files were already removed.
        return;
    }
    m_list.DeleteSelectedItems();
}

void CSummaryWnd::OnRename() {
    // Works on the focused row, not the selection, as only one label can be edited at a time. The
    // file itself is renamed in OnListEndLabelEdit.
    const int nFocused = m_list.GetNextFocused(-1);
    if (nFocused != -1)
        m_list.EditItemLabel(nFocused);
}
