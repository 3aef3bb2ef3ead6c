// CListCtrl: the list view's messages as member functions, and the owner-drawn row reflected to it.
#include "platform/commctrl/ListCtrl.h"

// Turns calls on a list control object into LVM_ messages sent to m_hWnd, so columns, items and
// texts live in the control and these calls need a window. Overloads that take loose fields fill a
// zeroed record and pass it to the overload that takes the record. The object itself keeps just
// three image list wrappers and one editor wrapper, which are pointed at handles the control
// returns and only borrow them. Drawing runs the other way: a reflected WM_DRAWITEM enters
// OnChildNotify and ends in the virtual DrawItem.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
END_MESSAGE_MAP()

CListCtrl::~CListCtrl() {
    // A CImageList owns its handle unless detached, and these handles are only borrowed. The
    // members are destroyed after this body, so each must be empty by then or the lists would go
    // while others still use them.
    for (CImageList& list : m_imageLists)
        list.Detach();
    // The editor belongs to the control, which destroys it.
    m_editLabel.Detach();
}

namespace {

// The item record of the wrappers that take an item's fields one by one.
LVITEM MakeItem(UINT nMask, int nItem, int nSubItem, LPCTSTR lpszItem, int nImage, UINT nState,
                UINT nStateMask, LPARAM lParam) {
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    // The cast is needed because the same record also serves for reading text back. Inserting and
    // setting only read the string.
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return item;
}

} // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // WS_CHILD is forced in, so nID is a child identifier even when the caller leaves the flag out
    // of dwStyle.
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTCOLUMN, static_cast<WPARAM>(nCol),
                                          reinterpret_cast<LPARAM>(pColumn)));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN column{};
    // The mask tells the control which fields count. A heading with width 120 and no subitem gives
    // text, format and width, with cx 120; without a width the field stays out of the mask, so its
    // zero is not taken as a width.
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol), 0));
}

// The caller sets pColumn->mask before the call to choose the fields to fill; for the heading,
// pszText and cchTextMax must describe a buffer as well.
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_GETCOLUMN, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_SETCOLUMN, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

int CListCtrl::GetColumnWidth(int nCol) const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol), 0));
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    // The width travels in the low 16 bits and is read back as a signed short: -1 goes out as
    // 0xFFFF and arrives as -1, while a width above 32767 does not survive.
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
}

int CListCtrl::InsertItem(const LVITEM* pItem) {
    // The position is taken from pItem->iItem, so wParam stays 0.
    return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    // Only the text is named in the mask, so the zeros passed for state, image and lParam are
    // ignored.
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    // The argument order changes here: MakeItem takes the image before the state, this overload
    // after it. Subitem 0 is the item itself; the other columns are filled afterwards with
    // SetItemText.
    const LVITEM item = MakeItem(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(nItem), 0));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
    const LVITEM item = MakeItem(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
    return SetItem(&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    // The row goes in wParam, so iItem and mask can stay zero.
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(
        ::SendMessage(m_hWnd, LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // Grows the buffer until the text fits.
    CString str;
    // A result of nLen - 1 may mean a cut text, so only a shorter one is accepted. With 300
    // characters the first pass gets 255 of 256 and repeats; the second gets 300, below 511, and
    // returns. An empty text ends on the first pass.
    for (int nLen = 256;; nLen *= 2) {
        const int nGot = GetItemText(nItem, nSubItem, str.GetBuffer(nLen), nLen);
        // Sets the string's length to what was copied and must come before the next GetBuffer.
        str.ReleaseBuffer(nGot);
        if (nGot < nLen - 1)
            return str;
    }
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return static_cast<UINT>(::SendMessage(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) {
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    // Only bits in nMask change, and they take their value from nState: state 0 with mask
    // LVIS_SELECTED deselects the item and leaves its focus alone.
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed read and a stored 0 both give 0, so a caller that must tell them apart has to use
    // GetItem.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    // Passing -1 as nItem starts before the first item; feeding each result back in walks the
    // matches until -1 comes back.
    return static_cast<int>(
        ::SendMessage(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0)));
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info{};
    info.pt = pt;
    const int nItem = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return nItem;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (!lpRect)
        return FALSE;
    // The message takes the wanted part of the item in left and overwrites it with the answer.
    // After FALSE, left may still hold nCode, so the rectangle must not be used.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETITEMPOSITION, static_cast<WPARAM>(nItem),
                                           reinterpret_cast<LPARAM>(lpPoint)));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
}

BOOL CListCtrl::Scroll(CSize size) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
}

int CListCtrl::GetStringWidth(LPCTSTR lpsz) const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(lpsz)));
}

int CListCtrl::GetTopIndex() const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const {
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast));
}

BOOL CListCtrl::Update(int nItem) {
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_UPDATE, static_cast<WPARAM>(nItem), 0));
}

CImageList* CListCtrl::WrapImageList(int nImageListType, HIMAGELIST hImageList) const {
    // The kind is an index into m_imageLists, so both ends are checked before it is used.
    if (!hImageList || nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE)
        return nullptr;
    CImageList& wrapper = m_imageLists[nImageListType];
    // The same handle keeps its wrapper untouched. For a new one, Detach comes first so that the
    // old handle is let go without being destroyed.
    if (wrapper.m_hImageList != hImageList) {
        wrapper.Detach();
        wrapper.Attach(hImageList);
    }
    return &wrapper;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    HIMAGELIST hOld = reinterpret_cast<HIMAGELIST>(
        ::SendMessage(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                      reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
    // The result stands for the previous list, in the one wrapper of this kind. A later
    // GetImageList for the same kind points that wrapper at the new list, so take what is needed
    // from the old one first.
    return WrapImageList(nImageListType, hOld);
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
    return WrapImageList(nImageListType,
                         reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, LVM_GETIMAGELIST,
                                                                    static_cast<WPARAM>(nImageListType), 0)));
}

CEdit* CListCtrl::WrapEdit(HWND hEdit) const {
    if (!hEdit)
        return nullptr;
    // Tested before the permanent lookup, so repeated calls during one edit give the same object.
    if (m_editLabel.m_hWnd == hEdit)
        return &m_editLabel;
    // An editor that already has an object of its own keeps it.
    if (auto* pEdit = dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(hEdit)))
        return pEdit;
    // The wrapper may still hold the editor of an earlier edit, so it is emptied before it takes
    // the new handle.
    m_editLabel.Detach();
    return m_editLabel.Attach(hEdit) ? &m_editLabel : nullptr;
}

CEdit* CListCtrl::EditLabel(int nItem) {
    return WrapEdit(
        reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_EDITLABEL, static_cast<WPARAM>(nItem), 0)));
}

CEdit* CListCtrl::GetEditControl() const {
    return WrapEdit(reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_GETEDITCONTROL, 0, 0)));
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pLResult) {
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pLResult);
    // Returning TRUE marks the message as handled even when DrawItem is not overridden and nothing
    // was drawn.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pLResult)
        *pLResult = TRUE;
    return TRUE;
}
