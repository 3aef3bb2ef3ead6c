// CTextView's commands: selection by mouse with automatic scrolling, Select All and Invert Selection, Copy
// and drag of the selection, the pop-up menu of the programs registered for the word under the pointer,
// the double-click, Find and Find Next, and printing.
#include "framework/OleBase/SchemeRegistration.h"
#include "framework/TextView/TextDataSource.h"
#include "framework/TextView/TextView.h"
#include "framework/TextView/TextView_p.h"
#include "platform/classlib/StdIds.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/docview/PrintInfo.h"
#include "platform/gdi/Region.h"
#include "platform/menu/Menu.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Characters that end a picked word, by side.
bool StopsWordLeft(char ch) {
    // strchr also finds the string's terminating zero, so a zero character ends a word as well.
    // The opening angle bracket stops only the walk to the left and the closing one only the walk
    // to the right.
    return std::strchr(" ,<()[]", ch) != nullptr;
}

bool StopsWordRight(char ch) {
    return std::strchr(" ,>()[]", ch) != nullptr;
}

bool StartsNoWord(char ch) {
    return std::strchr(" ,<>()", ch) != nullptr;
}

bool IsWordChar(char ch) {
    // The cast matters because isalnum is undefined for negative char values, which bytes from
    // 0x80 may be. An underscore is no word character, so a whole-word search for "foo" also
    // matches in "foo_bar".
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CTextView, CScrollView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMessage)
ON_WM_INITMENUPOPUP()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_INVERT_SELECTION, OnUpdateEditInvertSelection)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateEditFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_REPEAT, OnUpdateFindNext)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_COMMAND(ID_EDIT_INVERT_SELECTION, OnEditInvertSelection)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_COMMAND(ID_EDIT_REPEAT, OnFindNext)
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETCURSOR()
ON_WM_CONTEXTMENU()
ON_REGISTERED_MESSAGE(g_nTextViewFindReplace, OnFindReplace)
ON_REGISTERED_MESSAGE(g_nTextViewPopupClosed, OnPopupClosed)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// Cells.

CPoint CTextView::EdgeCell(CPoint point) const {
    const CPoint scroll = GetScrollPosition();
    // Adding half a cell rounds x to the nearest boundary between characters: with cells 8 wide
    // and no scrolling, x = 3 gives 0 and x = 4 gives 1. Rows are not rounded, as a row is
    // selected whole.
    return CPoint((m_cell.cx / 2 + scroll.x + point.x) / m_cell.cx, (scroll.y + point.y) / m_cell.cy);
}

CPoint CTextView::CellAt(CPoint point) const {
    const CPoint scroll = GetScrollPosition();
    // Plain division finds the cell that holds the point, as picking a word and hit testing need:
    // with cells 8 wide, x = 7 still belongs to column 0.
    return CPoint((point.x + scroll.x) / m_cell.cx, (point.y + scroll.y) / m_cell.cy);
}

void CTextView::RepaintNow() {
    if (!m_hWnd)
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

// Selection.

void CTextView::SetBlockSelection(int nLeft, int nTop, int nRight, int nBottom) {
    // The limits follow the block's convention of an exclusive right edge and an inclusive bottom
    // row. Equal left and right edges therefore mean no selection, which is how callers clear it.
    nLeft = std::max(0, nLeft);
    nTop = std::max(0, nTop);
    nRight = std::min(nRight, m_nLongestRow);
    nBottom = std::min(nBottom, m_nRowCount - 1);
    // A new selection replaces what an earlier pick held for Copy.
    m_pHotWord.reset();
    m_nHotStart = -1;
    const CPoint scroll = GetScrollPosition();
    const auto Pixels = [&](const CRect& rc) {
        // The bottom gets one row more because the block's last row is inclusive, while pixel
        // rectangles end before their bottom edge.
        return CRect(rc.left * m_cell.cx - scroll.x, rc.top * m_cell.cy - scroll.y,
                     rc.right * m_cell.cx - scroll.x, (rc.bottom + 1) * m_cell.cy - scroll.y);
    };
    // The old rectangle must be computed before m_rcBlock is overwritten, since the two are
    // compared below.
    const CRect rcOld = Pixels(m_rcBlock);
    m_rcBlock.SetRect(nLeft, nTop, nRight, nBottom);
    if (!m_hWnd)
        return;
    // A word's cells are not covered by the block rectangles compared below, so dropping a word
    // selection repaints the whole view.
    if (m_nWordStart >= 0) {
        m_nWordStart = -1;
        RepaintNow();
        return;
    }
    CRgn rgnOld, rgnNew;
    const CRect rcNew = Pixels(m_rcBlock);
    rgnOld.CreateRectRgnIndirect(&rcOld);
    rgnNew.CreateRectRgnIndirect(&rcNew);
    // XOR leaves only the cells whose state changes. When a block grows from rows 0-2 to rows 0-3,
    // just row 3 is repainted, which keeps dragging from flickering.
    rgnOld.CombineRgn(&rgnOld, &rgnNew, RGN_XOR);
    InvalidateRgn(&rgnOld, TRUE);
    UpdateWindow();
}

void CTextView::ClearSelections() {
    m_rcBlock.SetRectEmpty();
    m_nWordStart = -1;
}

void CTextView::SelectAll() {
    // The arguments name the edges of the whole text: the longest row's width as the exclusive
    // right and the last row as the inclusive bottom.
    SetBlockSelection(0, 0, m_nLongestRow, m_nRowCount - 1);
}

BOOL CTextView::HasSelection() const {
    const bool bBlock = m_rcBlock.left < m_rcBlock.right && m_rcBlock.bottom >= m_rcBlock.top;
    // A held hot word counts too, so Copy stays enabled for a word picked by the menu or a
    // double-click although no selection is stored.
    return bBlock || m_nWordStart >= 0 || m_pHotWord != nullptr;
}

void CTextView::GetWordSelection(int& nLine, int& nStart, int& nLength) const {
    nLine = m_nWordLine;
    nStart = m_nWordStart;
    nLength = m_nWordLength;
}

BOOL CTextView::HitTestSelection(CPoint point) const {
    // A word selection is tested by its column in the line, so it is hit in each row it spans; a
    // block is tested by row and column directly.
    const CPoint cell = CellAt(point);
    if (m_nWordStart < 0) {
        return m_rcBlock.left < m_rcBlock.right && m_rcBlock.bottom >= m_rcBlock.top &&
               cell.x >= m_rcBlock.left && cell.x < m_rcBlock.right && cell.y >= m_rcBlock.top &&
               cell.y <= m_rcBlock.bottom;
    }
    // Below the last row there is no row, so nothing there is selected.
    if (cell.y < 0 || cell.y >= m_nRowCount || cell.x < 0)
        return FALSE;
    const CRow& row = m_rows[static_cast<size_t>(cell.y)];
    if (row.nLine != m_nWordLine || cell.x >= row.nLength)
        return FALSE;
    const int nColumn = row.nStart + cell.x;
    return nColumn >= m_nWordStart && nColumn < m_nWordStart + m_nWordLength;
}

CHeapText CTextView::GetSelectedText() const {
    if (m_nWordStart >= 0) {
        // The word is taken from the stored line and not from the rows, so one that runs over a
        // wrap comes without a line break in it.
        const CString strLine = GetLineText(m_nWordLine);
        return DuplicateString(strLine.Mid(m_nWordStart, m_nWordLength));
    }
    if (m_rcBlock.left >= m_rcBlock.right || m_rcBlock.bottom < m_rcBlock.top)
        return CHeapText();
    std::string strText;
    // Room for the full width plus CR LF in each row, which is the most the loop can add.
    strText.reserve(static_cast<size_t>(m_rcBlock.right - m_rcBlock.left + 2) *
                    static_cast<size_t>(m_rcBlock.bottom - m_rcBlock.top + 1));
    for (int nRow = m_rcBlock.top; nRow <= m_rcBlock.bottom; ++nRow) {
        if (nRow > m_rcBlock.top)
            strText += "\r\n";
        const CString strRow = GetRowText(nRow);
        // A row that ends left of the block adds no text but keeps its line break. Columns 2 to 5
        // of "abcdef" and "a" give "cde" followed by CR LF.
        if (strRow.GetLength() > m_rcBlock.left)
            strText += strRow.Mid(m_rcBlock.left, m_rcBlock.right - m_rcBlock.left).str();
    }
    return DuplicateString(strText.c_str(), static_cast<int>(strText.size()));
}

CHeapText CTextView::GetWordAt(CPoint point) {
    if (HitTestSelection(point)) {
        // The whole selection is returned and no hot place is set, because the text need not be a
        // single word.
        m_nHotStart = -1;
        return GetSelectedText();
    }
    m_nHotStart = -1;
    // Noted before the selections are cleared, so that a repaint happens only when something
    // highlighted goes away.
    const bool bHadSelection =
        m_nWordStart >= 0 || (m_rcBlock.left < m_rcBlock.right && m_rcBlock.bottom >= m_rcBlock.top);
    ClearSelections();
    if (bHadSelection)
        RepaintNow();
    const CPoint cell = CellAt(point);
    if (cell.y < 0 || cell.y >= m_nRowCount || cell.x < 0)
        return CHeapText();
    const CRow& row = m_rows[static_cast<size_t>(cell.y)];
    const CString strRow = GetRowText(cell.y);
    // A click past the row's end or on a separator picks nothing, but the earlier selection has
    // been cleared by then.
    if (cell.x >= strRow.GetLength() || StartsNoWord(strRow[cell.x]))
        return CHeapText();
    // The walk spreads out from the clicked character until a stop character or the row's end. In
    // "see <abc> now" a click on the "a" at 5 gives 5 to 8, and the brackets on both sides widen
    // it to 4 to 9.
    int nFirst = cell.x, nEnd = cell.x + 1;
    while (nFirst > 0 && !StopsWordLeft(strRow[nFirst - 1]))
        --nFirst;
    while (nEnd < strRow.GetLength() && !StopsWordRight(strRow[nEnd]))
        ++nEnd;
    // A word between angle brackets is taken with them, as a URL is written in text.
    if (nFirst > 0 && nEnd < strRow.GetLength() && strRow[nFirst - 1] == '<' && strRow[nEnd] == '>') {
        --nFirst;
        ++nEnd;
    }
    m_nHotLine = row.nLine;
    // Stored as a column of the line, the form that the word selection uses, so OnRButtonUp can
    // show this place as one.
    m_nHotStart = row.nStart + nFirst;
    m_nHotLength = nEnd - nFirst;
    return DuplicateString(strRow.GetString() + nFirst, nEnd - nFirst);
}

// The mouse.

void CTextView::EndMouseSelection() {
    // May be called when no selection is being dragged, as Clear and the destructor do: each step
    // first checks that there is something to undo.
    if (m_nAutoScrollTimer && m_hWnd)
        KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
    // The capture is released only if this view still holds it, so another window's capture is
    // left alone.
    if (m_bSelecting && GetCapture() == this)
        ReleaseCapture();
    m_bSelecting = FALSE;
}

void CTextView::OnLButtonDown(UINT nFlags, CPoint point) {
    if (HitTestSelection(point)) {
        // A press inside the selection drags it out, once the pointer leaves the drag rectangle.
        CTextDataSource source(GetSelectedText().release(), CTextDataSource::TakeOver{});
        if (source.HasData()) {
            CPoint screen = point;
            ClientToScreen(&screen);
            const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
            // With a drag width of 4, the rectangle runs from 2 pixels left of the press to 2
            // right of it, so a small shake of the hand starts no drag.
            const CRect rcStart(screen.x - cx / 2, screen.y - cy / 2, screen.x - cx / 2 + cx,
                                screen.y - cy / 2 + cy);
            source.DoDragDrop(DROPEFFECT_COPY, &rcStart);
            return;
        }
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    // The anchor is a cell of the document and not a window position, so it stays on its text
    // while the view scrolls during the drag.
    m_ptAnchor = EdgeCell(point);
    m_bSelecting = TRUE;
    // With the capture, moves and the button's release arrive even when the pointer is outside the
    // window.
    SetCapture();
    // An empty block at the anchor removes the earlier selection.
    SetBlockSelection(m_ptAnchor.x, m_ptAnchor.y, m_ptAnchor.x, m_ptAnchor.y);
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTextView::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_bSelecting) {
        const CPoint cell = EdgeCell(point);
        // Taking minimum and maximum lets the pointer move to any side of the anchor and still
        // gives an ordered rectangle.
        SetBlockSelection(std::min(m_ptAnchor.x, cell.x), std::min(m_ptAnchor.y, cell.y),
                          std::max(m_ptAnchor.x, cell.x), std::max(m_ptAnchor.y, cell.y));
        // Outside the window the view scrolls, faster the further out the pointer is.
        CRect rc;
        GetClientRect(&rc);
        const CPoint now = GetScrollPosition();
        // The step grows with the distance. With cells 16 high, a pointer 50 pixels below the
        // window gives (50 + 50) * 16 / 50 = 32 pixels, and one at the last pixel row gives 49 *
        // 16 / 50 = 15.
        CPoint target = now;
        if (point.x >= rc.right - 1)
            target.x += (point.x - rc.right + 50) * m_cell.cx / 50;
        else if (point.x <= rc.left)
            target.x -= (50 + rc.left - point.x) * m_cell.cx / 50;
        if (point.y >= rc.bottom - 1)
            target.y += (point.y + 50 - rc.bottom) * m_cell.cy / 50;
        else if (point.y <= rc.top)
            target.y -= (rc.top + 50 - point.y) * m_cell.cy / 50;
        const CSize total = GetTotalSize();
        // At the end of the text the target equals the present position, which stops the timer
        // below.
        target.x = std::clamp<LONG>(target.x, 0, std::max<LONG>(0, total.cx - rc.Width()));
        target.y = std::clamp<LONG>(target.y, 0, std::max<LONG>(0, total.cy - rc.Height()));
        if (target != now) {
            if (!m_nAutoScrollTimer)
                m_nAutoScrollTimer = SetTimer(TEXTVIEW_AUTOSCROLL_TIMER, 70);
            // Only a timer tick scrolls; a real move just starts the timer. The speed thus depends
            // on the pointer's distance and not on how often the mouse reports a move.
            if (m_bTimerScroll)
                ScrollToPosition(target);
        } else if (m_nAutoScrollTimer) {
            // The pointer is back inside, or nothing is left to scroll to, so the ticks are no
            // longer needed.
            KillTimer(m_nAutoScrollTimer);
            m_nAutoScrollTimer = 0;
        }
    }
    CScrollView::OnMouseMove(nFlags, point);
}

void CTextView::OnTimer(UINT_PTR nIDEvent) {
    // Each tick replays the pointer where it is, as a move would.
    m_bTimerScroll = TRUE;
    POINT pos{0, 0};
    ::GetCursorPos(&pos);
    ScreenToClient(&pos);
    // Going through OnMouseMove also extends the selection over text that has scrolled in under a
    // resting pointer.
    OnMouseMove(MK_LBUTTON, CPoint(pos));
    CScrollView::OnTimer(nIDEvent);
    m_bTimerScroll = FALSE;
}

void CTextView::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bSelecting)
        EndMouseSelection();
    CScrollView::OnLButtonUp(nFlags, point);
}

BOOL CTextView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Only the client area gets the I-beam; borders and scroll bars keep the cursors that the base
    // class gives them.
    if (nHitTest == HTCLIENT && !m_bArrowCursor) {
        ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        return FALSE;
    }
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

// Select All, Invert Selection, Copy.

void CTextView::OnUpdateEditSelectAll(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nRowCount > 0);
}

void CTextView::OnUpdateEditInvertSelection(CCmdUI* pCmdUI) {
    const bool bNothing = !HasSelection();
    // The comparison uses the same rectangle that SelectAll asks for, so both must change
    // together.
    const bool bEverything = m_nWordStart < 0 && m_rcBlock == CRect(0, 0, m_nLongestRow, m_nRowCount - 1);
    pCmdUI->Enable(bNothing || bEverything);
}

void CTextView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasSelection());
}

void CTextView::OnUpdateEditFind(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nRowCount > 0);
}

void CTextView::OnUpdateFindNext(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nRowCount > 0 && !m_strFindText.IsEmpty());
}

void CTextView::OnEditSelectAll() {
    SelectAll();
}

void CTextView::OnEditInvertSelection() {
    // The selection is a single rectangle, so only "nothing" and "everything" have an opposite
    // that it can hold. A partial selection is left as it is, and its command is disabled.
    if (!HasSelection())
        SelectAll();
    else if (m_nWordStart < 0 && m_rcBlock == CRect(0, 0, m_nLongestRow, m_nRowCount - 1))
        SetBlockSelection(0, 0, 0, 0);
}

void CTextView::OnEditCopy() {
    // The hot word comes first: with the pop-up menu open, Copy means the word the menu was opened
    // for.
    CHeapText text = m_pHotWord ? DuplicateString(m_pHotWord.get()) : GetSelectedText();
    auto* pSource = new CTextDataSource(text.release(), CTextDataSource::TakeOver{});
    if (pSource->HasData())
        pSource->SetClipboard(); // the clipboard owns it from here
    else
        delete pSource;
}

// The pop-up menus.

BOOL CTextView::LookUpHandlers(CStringArray& texts) {
    m_handlers.RemoveAll();
    texts.RemoveAll();
    // The handlers and the menu texts run in parallel, so one index serves both. Without a hot
    // word both lists are left empty.
    return m_pHotWord ? FindUrlHandlers(m_pHotWord.get(), m_handlers, texts) : FALSE;
}

// The base handler is not called here. The default processing of WM_RBUTTONUP sends
// WM_CONTEXTMENU, which OnContextMenu turns into WM_RBUTTONUP again, so the menu would come back
// in a loop.
void CTextView::OnRButtonUp(UINT, CPoint point) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EDIT_COPY, "Copy");
    m_pHotWord = GetWordAt(point);
    // Saved after GetWordAt, which may have cleared the selection. The hot word's place then
    // stands in as the word selection, so the word is highlighted while the menu is open.
    const int nSavedLine = m_nWordLine, nSavedStart = m_nWordStart, nSavedLength = m_nWordLength;
    m_nWordLine = m_nHotLine;
    m_nWordStart = m_nHotStart;
    m_nWordLength = m_nHotLength;
    RepaintNow();
    if (m_pHotWord) {
        CStringArray texts;
        const BOOL bBest = LookUpHandlers(texts);
        for (int i = 0; i < m_handlers.GetSize(); ++i) {
            if (i == 0)
                menu.InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
            // Each insertion goes to the top, so two handlers give the order second, first,
            // separator, Copy. The best match, which is last in the list, ends up at the top.
            menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, TEXTVIEW_FIRST_HANDLER + i, texts[i]);
        }
        if (bBest && m_handlers.GetSize() > 0)
            SetMenuItemDefault(&menu, TEXTVIEW_FIRST_HANDLER + m_handlers.GetSize() - 1, 0);
    } else {
        menu.EnableMenuItem(ID_EDIT_COPY, MF_BYCOMMAND | MF_GRAYED);
    }
    OnPreparePopupMenu(&menu);
    // TrackPopupMenu handles messages while the menu is open, and one of them may destroy the
    // view. No member may be touched before self has been checked.
    CWeakRef<CTextView> self(this);
    CPoint screen = point;
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
    if (!self)
        return;
    // Posted after the command the menu posted: the hot word lives until that has been handled.
    PostMessage(g_nTextViewPopupClosed);
    m_nWordLine = nSavedLine;
    m_nWordStart = nSavedStart;
    m_nWordLength = nSavedLength;
    RepaintNow();
}

void CTextView::OnContextMenu(CWnd*, CPoint) {
    CPoint point;
    CRect rc;
    bool bFromSelection = false;
    if (m_rcBlock.left < m_rcBlock.right && m_rcBlock.bottom >= m_rcBlock.top && m_nWordStart < 0) {
        const CPoint scroll = GetScrollPosition();
        CRect rcClient;
        GetClientRect(&rcClient);
        const CRect rcSelection(m_rcBlock.left * m_cell.cx - scroll.x, m_rcBlock.top * m_cell.cy - scroll.y,
                                m_rcBlock.right * m_cell.cx - scroll.x,
                                (m_rcBlock.bottom + 1) * m_cell.cy - scroll.y);
        // Only the visible part of the block counts. Its centre lies in the selection, so the menu
        // is made for the selected text.
        if (rc.IntersectRect(&rcSelection, &rcClient)) {
            point = CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            bFromSelection = true;
        }
    }
    if (!bFromSelection) {
        // Without a visible block, the pointer's place decides which word the menu is for.
        POINT pos{0, 0};
        ::GetCursorPos(&pos);
        ScreenToClient(&pos);
        point = CPoint(pos);
    }
    SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

void CTextView::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    // The frames' update handlers run for a menu that is not their own.
    CWeakRef<CTextView> self(this);
    // The weak reference is tested before each step up, since a parent's handler may destroy this
    // view.
    for (CWnd* pParent = GetParent(); pParent && self; pParent = pParent->GetParent())
        pParent->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pPopupMenu->GetSafeHmenu()),
                             MAKELPARAM(nIndex, bSysMenu));
    if (!self)
        return;
    // The frames know no handler for these ids, and update handling greys such commands, so the
    // handler items are enabled again afterwards.
    if (m_pHotWord) {
        for (UINT n = 0; n < pPopupMenu->GetMenuItemCount(); ++n) {
            const UINT nID = pPopupMenu->GetMenuItemID(static_cast<int>(n));
            if (nID >= TEXTVIEW_FIRST_HANDLER &&
                nID < static_cast<UINT>(TEXTVIEW_FIRST_HANDLER + m_handlers.GetSize()))
                pPopupMenu->EnableMenuItem(n, MF_BYPOSITION | MF_ENABLED);
        }
    }
    CScrollView::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

void CTextView::OnPreparePopupMenu(CMenu*) {}

LRESULT CTextView::OnPopupClosed(WPARAM, LPARAM) {
    // By now a command posted by the menu has been handled, and the word is no longer needed.
    m_pHotWord.reset();
    return 0;
}

void CTextView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    m_pHotWord = GetWordAt(point);
    if (m_pHotWord) {
        CStringArray texts;
        const BOOL bBest = LookUpHandlers(texts);
        // The best match is the last in the list and starts without a menu.
        if (bBest && m_handlers.GetSize() > 0) {
            // The word is copied first because the reset frees its text. Letting go of it before
            // the launch means it no longer counts as a selection.
            const CString strWord(m_pHotWord.get());
            m_pHotWord.reset();
            LaunchUrlHandler(m_handlers[m_handlers.GetSize() - 1], strWord, SW_SHOWNORMAL);
        } else if (m_handlers.GetSize() > 0) {
            CMenu menu;
            menu.CreatePopupMenu();
            for (int i = 0; i < m_handlers.GetSize(); ++i)
                menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, TEXTVIEW_FIRST_HANDLER + i, texts[i]);
            // As with the right-button menu, the view may be gone when the menu returns.
            CWeakRef<CTextView> self(this);
            CPoint screen = point;
            ClientToScreen(&screen);
            menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
            if (!self)
                return;
            PostMessage(g_nTextViewPopupClosed);
        } else {
            // Nobody takes the word; it stays held, so Copy copies it.
            MessageBeep(MB_ICONASTERISK);
        }
    }
    CScrollView::OnLButtonDblClk(nFlags, point);
}

BOOL CTextView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    // The hot word must still be held, as it is the argument for the program; the upper limit
    // keeps the index inside the handler list.
    if (m_pHotWord && nID >= TEXTVIEW_FIRST_HANDLER &&
        nID < static_cast<UINT>(TEXTVIEW_FIRST_HANDLER + m_handlers.GetSize()))
        LaunchUrlHandler(m_handlers[static_cast<int>(nID) - TEXTVIEW_FIRST_HANDLER],
                         CString(m_pHotWord.get()), SW_SHOWNORMAL);
    return CScrollView::OnCommand(wParam, lParam);
}

// Find.

CWnd* CTextView::TopWindow() const {
    CWnd* pTop = AfxGetMainWnd();
    // Without a main window, the view's own top-level parent is used instead.
    if (!pTop)
        return GetTopLevelParent();
    for (CWnd* pUp = pTop->GetParent(); pUp; pUp = pUp->GetParent())
        pTop = pUp;
    return pTop;
}

void CTextView::SetFindOptions(const CString& strText, BOOL bSearchDown, BOOL bMatchCase, BOOL bWholeWord) {
    m_strFindText = strText;
    m_bSearchDown = bSearchDown;
    m_bMatchCase = bMatchCase;
    m_bWholeWord = bWholeWord;
}

void CTextView::OnEditFind() {
    // While a dialog is open, a second Find command opens no other.
    if (!m_pFindDialog)
        m_pFindDialog = OpenFindDialog(m_strFindText, m_bSearchDown, m_bMatchCase, m_bWholeWord);
}

CFindReplaceDialog* CTextView::OpenFindDialog(const CString& strText, BOOL bSearchDown, BOOL bMatchCase,
                                              BOOL bWholeWord) {
    DWORD dwFlags = FR_SHOWHELP;
    if (bSearchDown)
        dwFlags |= FR_DOWN;
    if (bMatchCase)
        dwFlags |= FR_MATCHCASE;
    if (bWholeWord)
        dwFlags |= FR_WHOLEWORD;
    auto* pDialog = new CFindReplaceDialog;
    // TRUE asks for the Find form of the dialog without the replace fields.
    if (!pDialog->Create(TRUE, strText, nullptr, dwFlags, this))
        return nullptr; // the dialog went with its window
    // The dialog behaves as a modal one: the main window takes no input while it is open.
    if (CWnd* pTop = TopWindow())
        pTop->EnableWindow(FALSE);
    pDialog->EnableWindow(TRUE);
    return pDialog;
}

LRESULT CTextView::OnFindReplace(WPARAM, LPARAM lParam) {
    CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
    // All find dialogs share one registered message, so a notification from a dialog that is not
    // this view's is ignored.
    if (!pDialog || pDialog != m_pFindDialog)
        return 0;
    // The main window is enabled before the dialog closes; Windows could not activate a disabled
    // window and might bring another program to the front.
    if (CWnd* pTop = TopWindow())
        pTop->EnableWindow(TRUE);
    CWeakRef<CTextView> self(this);
    if (!pDialog->IsTerminating()) {
        // The settings are read before WM_CLOSE, because the dialog deletes itself along with its
        // window.
        m_bSearchDown = pDialog->SearchDown();
        m_bMatchCase = pDialog->MatchCase();
        m_bWholeWord = pDialog->MatchWholeWord();
        m_strFindText = pDialog->GetFindString();
        // A search from the dialog starts at an end of the text and does not continue from the
        // last match.
        m_nFindLine = m_nFindColumn = -1;
        pDialog->SendMessage(WM_CLOSE);
        if (!self)
            return 0;
        FindNext();
        if (!self)
            return 0;
    }
    m_pFindDialog = nullptr;
    SetFocus();
    return 0;
}

void CTextView::OnFindNext() {
    FindNext();
}

void CTextView::FindNext() {
    bool bFound = false;
    {
        // The inner block ends the wait cursor before the message box appears.
        CWaitCursorHolder wait(this);
        bFound = FindMatch();
    }
    if (bFound)
        return;
    CString strMessage;
    strMessage.Format("The string '%s' was not found.", m_strFindText.GetString());
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION | MB_OK);
}

bool CTextView::FindMatch() {
    // Pattern and line are both raised to upper case on copies, so the stored text keeps its case.
    CString strPattern = m_strFindText;
    if (!m_bMatchCase)
        strPattern.MakeUpper();
    const int nPattern = strPattern.GetLength();
    const int nLines = GetLineCount();
    const int nStep = m_bSearchDown ? 1 : -1;
    int nLine = m_nFindLine;
    int nColumn = m_nFindColumn;
    if (nLine < 0) {
        nLine = m_bSearchDown ? 0 : nLines - 1;
        nColumn = -1;
    }
    // Lines are searched whole, so a match may run over a wrap. Later lines start afresh because
    // nColumn goes back to -1. An empty pattern matches nothing, and the search does not wrap
    // round at the end.
    for (; nPattern > 0 && nLine >= 0 && nLine < nLines; nLine += nStep, nColumn = -1) {
        CString strText = m_lines[static_cast<size_t>(nLine)];
        if (!m_bMatchCase)
            strText.MakeUpper();
        const int nLength = strText.GetLength();
        // The search resumes one column beyond the last match: after a match at column 5 it goes
        // on at 6 downwards or at 4 upwards, so overlapping matches are found. Going up from
        // column 0 gives -1, which skips straight to the line above.
        const int nStart = nColumn >= 0 ? nColumn + nStep : (m_bSearchDown ? 0 : nLength - 1);
        for (int n = nStart; n >= 0 && n < nLength; n += nStep) {
            // The length test comes first, so the comparison does not read past the line's end.
            if (nLength - n < nPattern ||
                std::memcmp(strText.GetString() + n, strPattern.GetString(), nPattern) != 0)
                continue;
            if (m_bWholeWord && ((n > 0 && IsWordChar(strText[n - 1])) ||
                                 (n + nPattern < nLength && IsWordChar(strText[n + nPattern]))))
                continue;
            // The place is stored only for a match; after a failed search, Find Next starts again
            // from the last one.
            m_nFindLine = nLine;
            m_nFindColumn = n;
            m_nWordLine = nLine;
            // Setting the word selection is enough, as drawing, hit testing and copying all prefer
            // it to a stored block.
            m_nWordStart = n;
            m_nWordLength = nPattern;
            ShowMatch(nLine, n, nPattern);
            RepaintNow();
            return true;
        }
    }
    return false;
}

void CTextView::ShowMatch(int nLine, int nColumn, int nLength) {
    // The match comes into view with as little scrolling as it needs.
    for (int nRow = FirstRowOfLine(nLine); m_hWnd && nRow >= 0 && nRow < m_nRowCount; ++nRow) {
        const CRow& row = m_rows[static_cast<size_t>(nRow)];
        if (row.nLine != nLine)
            break;
        // Looks for the row that holds the match's first column; a match that runs over a wrap is
        // shown by that row.
        if (nColumn < row.nStart || nColumn >= row.nStart + row.nLength)
            continue;
        CPoint pos = GetScrollPosition();
        // With cells 8 wide and a client width of 400, a match of 5 at column 60 spans 480 to 520.
        // From position 0 the view moves to 120, which just brings its right edge in.
        const int xLeft = (nColumn - row.nStart) * m_cell.cx, xRight = xLeft + nLength * m_cell.cx;
        if (xLeft < pos.x)
            pos.x = xLeft;
        else if (xRight > pos.x + m_nClientWidth)
            pos.x = xRight - m_nClientWidth;
        const int yTop = nRow * m_cell.cy, yBottom = yTop + m_cell.cy;
        if (yTop < pos.y)
            pos.y = yTop;
        else if (yBottom > pos.y + m_nClientHeight)
            pos.y = yBottom - m_nClientHeight;
        ScrollToPosition(pos);
        return;
    }
}

// Printing.

BOOL CTextView::OnPreparePrinting(CPrintInfo* pInfo) {
    // DoPreparePrinting brings up the print dialog, and its result decides whether the job goes
    // on.
    return DoPreparePrinting(pInfo);
}

// Nothing is set up for a job, because OnDraw selects the font and works out its rows on each
// call.
void CTextView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CTextView::OnEndPrinting(CDC*, CPrintInfo*) {}
