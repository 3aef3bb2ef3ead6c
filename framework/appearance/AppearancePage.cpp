// CAppearancePage: template 22000, the items, the Item, Font and Size boxes, the colour dialog with its
// custom colours in the profile, and the clicks on the preview.
#include "framework/appearance/AppearancePage.h"

#include "platform/commdlg/ColorDialog.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Module.h"
#include "platform/user/PaintDC.h"

#include <cstdarg>
#include <cstdlib>
#include <iterator>

namespace {

const DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
const DWORD kHiddenLabel = WS_CHILD | SS_LEFT;

// The boxes lie below the preview, which takes the page's top 320 x 173 pixels.
const ORV_DLGITEM g_items[] = {
    {"STATIC", "&Item", 0xFFFF, kLabel, 0, 7, 112, 60, 8},
    {"COMBOBOX", "", IDC_APPEARANCE_ITEM, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
     0, 7, 122, 100, 120},
    {"STATIC", "&Font", 0xFFFF, kLabel, 0, 116, 112, 60, 8},
    {"COMBOBOX", "", IDC_APPEARANCE_FONT,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 116, 122, 100, 120},
    {"STATIC", "Siz&e", 0xFFFF, kLabel, 0, 7, 142, 40, 8},
    {"COMBOBOX", "", IDC_APPEARANCE_SIZE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
     7, 152, 50, 100},
    {"STATIC", "Colou&r", 0xFFFF, kLabel, 0, 116, 142, 40, 8},
    {"BUTTON", "", IDC_APPEARANCE_COLOUR, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 116, 152, 50,
     14},
    // Kept from the page's first design and never shown.
    {"STATIC", "Si&ze", 0xFFFF, kHiddenLabel, 0, 62, 142, 40, 8},
    {"EDIT", "", IDC_APPEARANCE_SIZE_EDIT, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 62, 152, 30, 12},
    {"STATIC", "", IDC_APPEARANCE_SPIN, WS_CHILD, 0, 92, 152, 10, 12},
    {"STATIC", "Co&lour", 0xFFFF, kHiddenLabel, 0, 172, 142, 40, 8},
    {"BUTTON", "", IDC_APPEARANCE_FIRST_COLOUR, WS_CHILD | WS_DISABLED | BS_OWNERDRAW, 0, 172, 152, 44, 14},
};

// Positions are in dialog units, while the preview is measured in pixels. With base units of 6 x
// 13 pixels, the first labels at y = 112 start at 112 * 13 / 8 = 182 pixels, just below the
// preview's 173. Check this sum when moving a box or changing the font.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_APPEARANCE, WS_CHILD | WS_CAPTION, 0, 0, 0, 223, 195, "Appearance", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

const char kSection[] = "Settings";
// Only suggestions: the Size box is a CBS_DROPDOWN, so other sizes can be typed and reach the item
// through OnEditChangeSize.
const int kSizes[] = {6, 7, 8, 9, 10, 12, 14, 16, 18};

// The constructor reads and the destructor writes under the names built here, "Custom Colour 0" to
// "Custom Colour 15". Changing the format loses the colours already stored.
CString CustomColourEntry(int n) {
    CString strEntry;
    strEntry.Format("Custom Colour %d", n);
    return strEntry;
}

// Takes four ints per rectangle, in the order left, top, right, bottom, so nRects = 2 consumes
// eight. Nothing checks the argument list: a wrong count or a type other than int is undefined
// behaviour. The caller does va_start and va_end, and must not read further from its own list
// afterwards.
std::vector<RECT> ReadRects(int nRects, va_list args) {
    std::vector<RECT> rects;
    for (int n = 0; n < nRects; ++n) {
        RECT rc;
        rc.left = va_arg(args, int);
        rc.top = va_arg(args, int);
        rc.right = va_arg(args, int);
        rc.bottom = va_arg(args, int);
        rects.push_back(rc);
    }
    return rects;
}

} // namespace

// The Size box reports in two ways. A pick from the list goes to OnSelChangeSize, because at
// CBN_SELCHANGE the edit part still shows the old text; typing and leaving the box go to
// OnEditChangeSize, which reads the edit part.
BEGIN_MESSAGE_MAP(CAppearancePage, CPropSheetPage)
ON_BN_CLICKED(IDC_APPEARANCE_COLOUR, OnColour)
ON_WM_PAINT()
ON_CBN_SELCHANGE(IDC_APPEARANCE_ITEM, OnSelChangeItem)
ON_CBN_SELCHANGE(IDC_APPEARANCE_FONT, OnSelChangeFont)
ON_CBN_SELCHANGE(IDC_APPEARANCE_SIZE, OnSelChangeSize)
ON_CBN_EDITCHANGE(IDC_APPEARANCE_SIZE, OnEditChangeSize)
ON_WM_LBUTTONUP()
ON_CBN_KILLFOCUS(IDC_APPEARANCE_SIZE, OnEditChangeSize)
END_MESSAGE_MAP()

HINSTANCE CAppearancePage::GetResourceHandle() {
    // The static local registers the table once, on the first call. The constructor calls this
    // while its base class is still being set up, so no member of the page may be used here.
    static const HINSTANCE s_hInstance = AfxRegisterResourceTable(&g_table);
    return s_hInstance;
}

// The three font arguments are filters kept for OnFontFamily. The custom colours come from the
// profile, and an entry that is missing, or a page made without an application object, gives
// white.
CAppearancePage::CAppearancePage(DWORD dwFontTypes, BYTE nPitchMask, BYTE nCharSet)
    : CPropSheetPage(IDD_APPEARANCE, GetResourceHandle()), m_nPitchMask(nPitchMask), m_nCharSet(nCharSet),
      m_dwFontTypes(dwFontTypes) {
    CWinApp* pApp = AfxGetApp();
    for (int n = 0; n < 16; ++n)
        m_crCustom[n] = pApp ? static_cast<COLORREF>(pApp->GetProfileInt(
                                   kSection, CustomColourEntry(n), static_cast<int>(RGB(255, 255, 255))))
                             : RGB(255, 255, 255);
}

CAppearancePage::~CAppearancePage() {
    // Colours the user defined stay, whether the sheet was confirmed or not.
    if (CWinApp* pApp = AfxGetApp())
        for (int n = 0; n < 16; ++n)
            pApp->WriteProfileInt(kSection, CustomColourEntry(n), static_cast<int>(m_crCustom[n]));
    FreeItems();
}

// Destroys the records, so pointers obtained from FindItem or CurrentItem dangle afterwards. The
// Item box and m_nCurrentItem are left as they are.
void CAppearancePage::FreeItems() {
    m_items.clear();
}

// Returns the new item's index, 0 for the first. Items have to be added before the dialog is
// initialised, since OnInitDialog alone fills the Item box. The order of adding also matters: it
// is the order in the box and decides which item wins a click on overlapping rectangles.
int CAppearancePage::AddFontItem(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize, COLORREF crColour, int nRects,
                                 ...) {
    auto pItem = std::make_unique<CAppearanceItem>();
    pItem->strName = lpszName;
    pItem->strFace = lpszFace;
    pItem->strSize.Format("%d", nSize);
    pItem->crColour = crColour;
    va_list args;
    va_start(args, nRects);
    pItem->rects = ReadRects(nRects, args);
    va_end(args);
    m_items.push_back(std::move(pItem));
    return GetItemCount() - 1;
}

int CAppearancePage::AddColourItem(LPCTSTR lpszName, COLORREF crColour, int nRects, ...) {
    auto pItem = std::make_unique<CAppearanceItem>();
    pItem->strName = lpszName;
    pItem->strFace = "PLINK";
    // The size "0" marks an item that has a colour but no font; OnSelChangeItem tests for it and
    // disables the Font and Size boxes.
    pItem->strSize = "0";
    pItem->crColour = crColour;
    va_list args;
    va_start(args, nRects);
    pItem->rects = ReadRects(nRects, args);
    va_end(args);
    m_items.push_back(std::move(pItem));
    return GetItemCount() - 1;
}

// Replaces the rectangles only if nRects equals the number the item was added with; a different
// count or a bad index changes nothing. The page is not repainted from here.
void CAppearancePage::SetItemRects(int nItem, int nRects, ...) {
    if (nItem < 0 || nItem >= GetItemCount())
        return;
    CAppearanceItem& item = *m_items[static_cast<size_t>(nItem)];
    if (static_cast<int>(item.rects.size()) != nRects)
        return;
    va_list args;
    va_start(args, nRects);
    item.rects = ReadRects(nRects, args);
    va_end(args);
}

void CAppearancePage::SetItemRectsByName(LPCTSTR lpszName, int nRects, ...) {
    CAppearanceItem* pItem = FindItem(lpszName);
    if (!pItem || static_cast<int>(pItem->rects.size()) != nRects)
        return;
    va_list args;
    va_start(args, nRects);
    pItem->rects = ReadRects(nRects, args);
    va_end(args);
}

// Returns the first item with the name, so a later duplicate can be reached only by index. The
// page keeps ownership of the record.
CAppearanceItem* CAppearancePage::FindItem(LPCTSTR lpszName) {
    for (auto& pItem : m_items)
        if (pItem->strName == lpszName)
            return pItem.get();
    return nullptr;
}

// Changes the record alone. The boxes show the new font once OnSelChangeItem runs again for this
// item, and an unknown name is ignored. A size of 0 turns the item into a colour-only one.
void CAppearancePage::SetItemFont(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize) {
    if (CAppearanceItem* pItem = FindItem(lpszName)) {
        pItem->strFace = lpszFace;
        pItem->strSize.Format("%d", nSize);
    }
}

void CAppearancePage::SetItemFontAndColour(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize, COLORREF crColour) {
    if (CAppearanceItem* pItem = FindItem(lpszName)) {
        pItem->strFace = lpszFace;
        pItem->strSize.Format("%d", nSize);
        pItem->crColour = crColour;
    }
}

void CAppearancePage::GetItem(int nItem, CString& strName, CString& strFace, int& nSize,
                              COLORREF& crColour) const {
    const CAppearanceItem& item = GetItemRecord(nItem);
    strName = item.strName;
    strFace = item.strFace;
    // Sizes are kept as text because the user can type them; an empty or non-numeric text comes
    // out as 0.
    nSize = std::atoi(item.strSize);
    crColour = item.crColour;
}

// These five do nothing here. OnApply calls the first, OnPaint the second, and Changed one of the
// last three with the index of the item that was edited.
void CAppearancePage::ApplyAppearance() {}
void CAppearancePage::DrawPreview(CDC*) {}
void CAppearancePage::OnFontSizeChanged(int) {}
void CAppearancePage::OnFontChanged(int) {}
void CAppearancePage::OnColourChanged(int) {}

void CAppearancePage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_APPEARANCE_FIRST_COLOUR, m_firstColourButton);
    DDX_Control(pDX, IDC_APPEARANCE_COLOUR, m_colourButton);
}

// The Item box has no CBS_SORT style, so filling it in the order of m_items makes each box index
// equal the item's index. OnSelChangeItem and OnLButtonUp both rely on that.
BOOL CAppearancePage::OnInitDialog() {
    CPropSheetPage::OnInitDialog();
    EnumerateFonts();
    for (const auto& pItem : m_items)
        SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_ITEM, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(pItem->strName.GetString()));
    for (int nSize : kSizes) {
        CString strSize;
        strSize.Format("%d", nSize);
        SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_SIZE, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(strSize.GetString()));
    }
    SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_ITEM, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sent by the program raises no CBN_SELCHANGE, so the handler is called directly
    // to load the first item into the other boxes.
    OnSelChangeItem();
    return TRUE;
}

// A font must pass all three filters. With a pitch mask of FIXED_PITCH (1), a face with 0x31
// passes, as 0x31 & 1 = 1, and one with 0x22 does not. A mask of 0 lets no font through. The
// return value 1 keeps the enumeration going; 0 would end it.
int CAppearancePage::OnFontFamily(const LOGFONT* lpelf, const TEXTMETRIC*, DWORD dwFontType, LPARAM lParam) {
    auto* pPage = reinterpret_cast<CAppearancePage*>(lParam);
    if ((dwFontType & pPage->m_dwFontTypes) && (lpelf->lfPitchAndFamily & pPage->m_nPitchMask) &&
        lpelf->lfCharSet == pPage->m_nCharSet)
        SendDlgItemMessage(pPage->m_hWnd, IDC_APPEARANCE_FONT, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(lpelf->lfFaceName));
    return 1;
}

// Adds to the Font box without clearing it, so a second run would list the faces twice;
// m_bFontsListed lets OnSelChangeItem avoid that. The flag is set even when no DC was available.
void CAppearancePage::EnumerateFonts() {
    CDC* pDC = GetDC();
    if (pDC) {
        EnumFontFamilies(pDC->GetSafeHdc(), nullptr, &CAppearancePage::OnFontFamily,
                         reinterpret_cast<LPARAM>(this));
        ReleaseDC(pDC);
    }
    m_bFontsListed = TRUE;
}

CAppearanceItem* CAppearancePage::CurrentItem() {
    return m_nCurrentItem >= 0 && m_nCurrentItem < GetItemCount()
               ? m_items[static_cast<size_t>(m_nCurrentItem)].get()
               : nullptr;
}

// Loads the selected item into the Font and Size boxes and the swatch. With nothing selected,
// CB_GETCURSEL gives CB_ERR (-1), CurrentItem returns null and the controls stay untouched.
void CAppearancePage::OnSelChangeItem() {
    m_nCurrentItem = static_cast<int>(SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_ITEM, CB_GETCURSEL, 0, 0));
    CAppearanceItem* pItem = CurrentItem();
    if (!pItem)
        return;
    // Only the first character counts: "0" means no font, "10" means a font. An empty size, left
    // when the user clears the box, still counts as a font, and testing it first avoids indexing
    // an empty string.
    const bool bFont = pItem->strSize.IsEmpty() || pItem->strSize[0] != '0';
    if (CWnd* pSize = GetDlgItem(IDC_APPEARANCE_SIZE))
        pSize->EnableWindow(bFont);
    if (CWnd* pFont = GetDlgItem(IDC_APPEARANCE_FONT))
        pFont->EnableWindow(bFont);
    if (!bFont) {
        SetDlgItemText(m_hWnd, IDC_APPEARANCE_SIZE, "");
        SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    } else {
        if (!m_bFontsListed)
            EnumerateFonts();
        SetDlgItemText(m_hWnd, IDC_APPEARANCE_SIZE, pItem->strSize);
        // A face the box does not list leaves its selection as it was.
        const LRESULT nFace =
            SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(pItem->strFace.GetString()));
        if (nFace != CB_ERR)
            SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_SETCURSEL, static_cast<WPARAM>(nFace), 0);
    }
    m_colourButton.m_crColour = pItem->crColour;
    // The swatch shows the new item's colour at once.
    if (m_colourButton.GetSafeHwnd())
        m_colourButton.Invalidate(FALSE);
    Invalidate(FALSE);
}

// Callers store the new value in the item first, so the hook already finds it there. The repaint
// comes last to show whatever the hook changed. A call through a member pointer still reaches the
// override of a virtual hook.
void CAppearancePage::Changed(void (CAppearancePage::*pfnHook)(int)) {
    SetModified(TRUE);
    (this->*pfnHook)(m_nCurrentItem);
    Invalidate(TRUE);
}

void CAppearancePage::OnSelChangeFont() {
    CAppearanceItem* pItem = CurrentItem();
    const LRESULT nSel = SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_GETCURSEL, 0, 0);
    if (!pItem || nSel == CB_ERR)
        return;
    // The box is sorted, so the selection index says nothing about the font and the face is read
    // back as text. CB_GETLBTEXT takes no buffer size, hence the length check first: up to
    // LF_FACESIZE characters fit beside the terminator.
    char szFace[LF_FACESIZE + 1] = {};
    const LRESULT nLength =
        SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_GETLBTEXTLEN, static_cast<WPARAM>(nSel), 0);
    if (nLength < 0 || nLength > LF_FACESIZE)
        return;
    SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_FONT, CB_GETLBTEXT, static_cast<WPARAM>(nSel),
                       reinterpret_cast<LPARAM>(szFace));
    pItem->strFace = szFace;
    Changed(&CAppearancePage::OnFontChanged);
}

void CAppearancePage::OnSelChangeSize() {
    CAppearanceItem* pItem = CurrentItem();
    const LRESULT nSel = SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_SIZE, CB_GETCURSEL, 0, 0);
    if (!pItem || nSel == CB_ERR)
        return;
    // Here too the length is checked before CB_GETLBTEXT: at most 31 characters fit in the 32
    // bytes. CB_ERR is negative and is caught by the same test.
    char szSize[32] = {};
    const LRESULT nLength =
        SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_SIZE, CB_GETLBTEXTLEN, static_cast<WPARAM>(nSel), 0);
    if (nLength < 0 || nLength >= static_cast<LRESULT>(sizeof szSize))
        return;
    SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_SIZE, CB_GETLBTEXT, static_cast<WPARAM>(nSel),
                       reinterpret_cast<LPARAM>(szSize));
    pItem->strSize = szSize;
    Changed(&CAppearancePage::OnFontSizeChanged);
}

void CAppearancePage::OnEditChangeSize() {
    CAppearanceItem* pItem = CurrentItem();
    if (!pItem)
        return;
    // Holds 20 characters and the terminator; GetDlgItemText cuts off longer input. The text is
    // stored as typed, without a check that it is a number.
    char szSize[21] = {};
    GetDlgItemText(m_hWnd, IDC_APPEARANCE_SIZE, szSize, sizeof szSize);
    pItem->strSize = szSize;
    Changed(&CAppearancePage::OnFontSizeChanged);
}

void CAppearancePage::OnColour() {
    CColorDialog dialog(m_colourButton.m_crColour, CC_SOLIDCOLOR, nullptr);
    // The dialog writes the user's custom colours straight into this array, even when it is
    // cancelled, and the destructor then saves them.
    dialog.m_cc.lpCustColors = m_crCustom;
    if (dialog.DoModal() != IDOK)
        return;
    m_colourButton.m_crColour = dialog.GetColor();
    if (m_colourButton.GetSafeHwnd())
        m_colourButton.Invalidate(FALSE);
    if (CAppearanceItem* pItem = CurrentItem())
        pItem->crColour = dialog.GetColor();
    Invalidate(FALSE);
    Changed(&CAppearancePage::OnColourChanged);
}

void CAppearancePage::OnPaint() {
    // Constructing CPaintDC validates the update region, so it is needed even if DrawPreview draws
    // nothing; without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    DrawPreview(&dc);
}

void CAppearancePage::OnLButtonUp(UINT nFlags, CPoint point) {
    // PtInRect leaves out the right and bottom edges, so clicks count from 0 to 319 across and 0
    // to 172 down.
    const CRect rcPreview(0, 0, 320, 173);
    if (rcPreview.PtInRect(point)) {
        for (int n = 0; n < GetItemCount(); ++n) {
            bool bHit = false;
            for (const RECT& rc : m_items[static_cast<size_t>(n)]->rects)
                if (CRect(rc).PtInRect(point))
                    bHit = true;
            // The first item hit ends the search, so where rectangles overlap the one added
            // earlier is chosen. The handler is called directly because setting the selection
            // sends no notification.
            if (bHit) {
                SendDlgItemMessage(m_hWnd, IDC_APPEARANCE_ITEM, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
                OnSelChangeItem();
                break;
            }
        }
    }
    CPropSheetPage::OnLButtonUp(nFlags, point);
}

// The modified mark is cleared only after ApplyAppearance has run, so a change flagged during that
// call is cleared as well.
void CAppearancePage::OnApply() {
    ApplyAppearance();
    SetModified(FALSE);
    Invalidate(TRUE);
}
