// The form controls: their windows, sizes from the M cell of their fonts, places on the page, reset,
// and the values a submission reads.
#include "WEB/FormElement.h"

#include "WEB/PageViewSite.h"
#include "platform/dialog/DialogControls.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/user/Wnd.h"

#include <algorithm>
#include <cstring>

namespace {

// Creates native child windows for a page's form controls, places them where the layout asks and
// reads them back for submission. CreateControl makes a window at a placeholder size; edits,
// buttons and selects then size themselves from text measured in their font. The page position is
// kept in m_ptPlace, apart from the window, whose y depends on the view's scroll position. Without
// a window m_pWnd stays null, and the methods use the stored values or do nothing. A select
// applies its options' selected marks only in Reset.
const char* OrEmpty(const char* psz) {
    return psz ? psz : "";
}

// The gap the layout leaves after a button, a check mark or a list.
const int CONTROL_GAP = 4;

} // namespace

CFormElement::CFormElement(int nForm, int nIndex, const char* pszName, const char* pszValue)
    : CFormElement(FORM_HIDDEN, nForm, nIndex, pszName, pszValue) {}

CFormElement::CFormElement(int nKind, int nForm, int nIndex, const char* pszName, const char* pszValue)
    : m_nForm(nForm), m_nIndex(nIndex), m_nKind(nKind), m_strName(OrEmpty(pszName)),
      m_strValue(OrEmpty(pszValue)) {}

CFormElement::~CFormElement() {
    // A window whose handle is already gone is not destroyed a second time.
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->DestroyWindow();
}

BOOL CFormElement::CreateControl(std::unique_ptr<CWnd> pWnd, LPCTSTR pszClass, LPCTSTR pszText, DWORD dwStyle,
                                 DWORD dwExStyle, BOOL bFixedFont) {
    m_bFixedFont = bFixedFont;
    m_pView = GetActivePageView();
    const HWND hParent = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    if (!hParent)
        return FALSE;
    const CRect rect(0, 0, 8, 8);
    if (!pWnd->CreateEx(dwExStyle, pszClass, pszText, dwStyle, rect, CWnd::FromHandle(hParent),
                        static_cast<UINT>(FORM_COMMAND_FIRST + m_nIndex)))
        return FALSE;
    // Ownership moves only once the window exists, so a failed creation leaves m_pWnd null. Send
    // works through m_pWnd, so the font can be set only after this line.
    m_pWnd = std::move(pWnd);
    if (CFont* pFont = GetFont())
        Send(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
    return TRUE;
}

CFont* CFormElement::GetFont() const {
    return m_pView ? m_pView->GetFormFont(m_bFixedFont) : nullptr;
}

LRESULT CFormElement::Send(UINT nMsg, WPARAM wParam, LPARAM lParam) const {
    return m_pWnd ? ::SendMessage(m_pWnd->GetSafeHwnd(), nMsg, wParam, lParam) : 0;
}

CSize CFormElement::MeasureM(const char* pszText) {
    if (!m_pWnd)
        return CSize(0, 0);
    CDC* pDC = m_pWnd->GetDC();
    if (!pDC)
        return CSize(0, 0);
    CFont* pFont = GetFont();
    // Without this the DC would measure in its own current font. The old font goes back before the
    // DC is released.
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const CSize size = pDC->GetTextExtent(pszText, static_cast<int>(std::strlen(pszText)));
    if (pOld)
        pDC->SelectObject(pOld);
    m_pWnd->ReleaseDC(pDC);
    return size;
}

void CFormElement::SetSize(int cx, int cy) {
    if (m_pWnd)
        m_pWnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFormElement::MoveTo(int* px, int* py) {
    m_ptPlace = CPoint(*px, *py);
    if (!m_pWnd)
        return;
    // The window is placed in client coordinates: page y 500 with the view scrolled by 300 puts it
    // at 200. Neither argument is changed here; overrides advance *px.
    const int nScrollY = m_pView ? m_pView->GetScrollY() : 0;
    m_pWnd->SetWindowPos(nullptr, *px, *py - nScrollY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFormElement::GetRect(RECT* pRect) {
    *pRect = RECT{m_ptPlace.x, m_ptPlace.y, m_ptPlace.x, m_ptPlace.y};
    if (!m_pWnd)
        return;
    // Only the size comes from the window. Its screen position is ignored, so scrolling does not
    // change the result.
    CRect rect;
    m_pWnd->GetWindowRect(&rect);
    pRect->right = m_ptPlace.x + rect.Width();
    pRect->bottom = m_ptPlace.y + rect.Height();
}

void CFormElement::Show(BOOL bShow) {
    m_bShown = bShow;
    if (!m_pWnd)
        return;
    m_pWnd->ShowWindow(bShow ? SW_SHOWNORMAL : SW_HIDE);
    m_pWnd->EnableWindow(bShow);
}

// --- Edits ---

CFormEdit::CFormEdit(int nForm, int nIndex, const char* pszName, int nRows, int nCols, const char* pszText)
    : CFormElement(FORM_TEXT, nForm, nIndex, pszName, pszText), m_strInitial(OrEmpty(pszText)),
      m_bMultiLine(TRUE), m_nRows(nRows), m_nCols(nCols) {
    if (!CreateControl(std::make_unique<CEdit>(), "EDIT", m_strInitial,
                       WS_CHILD | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                       WS_EX_CLIENTEDGE, TRUE))
        return;
    const CSize sizeM = MeasureM();
    // One cell more than the columns, capped at 40 cells: with an M of 8 by 16, 20 columns and 3
    // rows give 21 * 8 = 168 by 3 * 16 + 4 = 52, while 60 columns stop at 320 wide.
    SetSize(std::min(nCols + 1, 40) * sizeM.cx, nRows * sizeM.cy + 4);
}

CFormEdit::CFormEdit(int nForm, int nIndex, const char* pszName, int nSize, int nMaxLength, BOOL bPassword,
                     const char* pszValue)
    : CFormElement(FORM_TEXT, nForm, nIndex, pszName, pszValue), m_strInitial(OrEmpty(pszValue)),
      m_bMultiLine(FALSE), m_nSize(nSize), m_nMaxLength(nMaxLength), m_bPassword(bPassword) {
    // A one-line field is a plain edit: as a multi-line one it would take Enter into its text and
    // could not hide a password.
    if (!CreateControl(std::make_unique<CEdit>(), "EDIT", m_strInitial,
                       WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | (bPassword ? ES_PASSWORD : 0),
                       WS_EX_CLIENTEDGE, TRUE))
        return;
    Send(EM_LIMITTEXT, static_cast<WPARAM>(nMaxLength ? nMaxLength : nSize));
    const CSize sizeM = MeasureM();
    SetSize(std::min(nSize + 1, 40) * sizeM.cx, sizeM.cy + 4);
}

// Unlike buttons, check marks and selects, an edit adds no gap after itself. Without a window the
// rectangle is empty and *px stays put.
void CFormEdit::MoveTo(int* px, int* py) {
    CFormElement::MoveTo(px, py);
    RECT r;
    GetRect(&r);
    *px += r.right - r.left;
}

void CFormEdit::Reset() {
    m_strValue = m_strInitial;
    if (m_pWnd)
        m_pWnd->SetWindowText(m_strInitial);
}

// The pointer returned is into m_strValue, which the next call or a Reset overwrites.
const char* CFormEdit::GetValue() {
    if (m_pWnd) {
        m_pWnd->GetWindowText(m_strValue);
        // The text as the page's bytes have it: line ends of a text area as CR LF.
        if (m_bMultiLine) {
            // Folding to LF first keeps an existing CR LF from becoming CR CR LF in the second
            // step, and gives a lone LF its CR as well.
            m_strValue.Replace("\r\n", "\n");
            m_strValue.Replace("\n", "\r\n");
        }
    }
    return m_strValue;
}

// --- Buttons ---

CFormButton::CFormButton(int nForm, int nIndex, const char* pszName, int nType, const char* pszLabel)
    : CFormElement(FORM_BUTTON, nForm, nIndex, pszName, pszLabel), m_nType(nType) {
    if (!CreateControl(std::make_unique<CButton>(), "BUTTON", m_strValue,
                       WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, FALSE))
        return;
    // Empty text has no extent, so an empty label is measured as a space to keep the button one
    // line high.
    const CSize sizeLabel = MeasureM(m_strValue.IsEmpty() ? " " : m_strValue.GetString());
    SetSize(sizeLabel.cx + 40, sizeLabel.cy + 8);
}

void CFormButton::MoveTo(int* px, int* py) {
    CFormElement::MoveTo(px, py);
    RECT r;
    GetRect(&r);
    if (m_pWnd)
        *px += r.right - r.left + CONTROL_GAP;
}

CFormCheckElement::CFormCheckElement(int nKind, int nForm, int nIndex, const char* pszName, BOOL bChecked,
                                     const char* pszValue, DWORD dwButtonStyle)
    : CFormElement(nKind, nForm, nIndex, pszName, pszValue), m_bInitialCheck(bChecked), m_bChecked(bChecked) {
    if (!CreateControl(std::make_unique<CButton>(), "BUTTON", "",
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | dwButtonStyle, 0, FALSE))
        return;
    SetSize(13, 13);
    Send(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// The window is asked first because a click toggles an automatic check box without updating
// m_bChecked.
BOOL CFormCheckElement::GetCheck() const {
    if (m_pWnd)
        return Send(BM_GETCHECK) == BST_CHECKED;
    return m_bChecked;
}

void CFormCheckElement::SetCheck(BOOL bCheck) {
    m_bChecked = bCheck;
    Send(BM_SETCHECK, bCheck ? BST_CHECKED : BST_UNCHECKED);
}

void CFormCheckElement::MoveTo(int* px, int* py) {
    CFormElement::MoveTo(px, py);
    if (m_pWnd) {
        RECT r;
        GetRect(&r);
        *px += r.right - r.left + CONTROL_GAP;
    }
}

CFormCheckBox::CFormCheckBox(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue)
    : CFormCheckElement(FORM_CHECKBOX, nForm, nIndex, pszName, bChecked, pszValue, BS_AUTOCHECKBOX) {}

CFormRadioButton::CFormRadioButton(int nForm, int nIndex, const char* pszName, BOOL bChecked,
                                   const char* pszValue)
    : CFormCheckElement(FORM_RADIO, nForm, nIndex, pszName, bChecked, pszValue, BS_RADIOBUTTON) {}

// --- Lists ---

CFormSelect::CFormSelect(int nForm, int nIndex, const char* pszName, int nSize, BOOL bMultiple)
    : CFormElement(FORM_SELECT, nForm, nIndex, pszName, nullptr), m_nStyle(nSize > 1 || bMultiple ? 0 : 1),
      m_nSize(nSize), m_bMultiple(bMultiple) {
    // A size above 1 or a multiple select makes a list box, so size 1 with multiple is one too. A
    // multiple select is therefore never a drop-down list, and Reset and GetNextValue rely on
    // that.
    if (m_nStyle == 0)
        CreateControl(std::make_unique<CListBox>(), "LISTBOX", nullptr,
                      WS_CHILD | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                          (bMultiple ? LBS_MULTIPLESEL | LBS_EXTENDEDSEL : 0),
                      WS_EX_CLIENTEDGE, FALSE);
    else
        CreateControl(std::make_unique<CComboBox>(), "COMBOBOX", nullptr,
                      WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, 0, FALSE);
}

void CFormSelect::AddOption(const char* pszText, const char* pszValue, BOOL bSelected) {
    // Recorded before the window check, so options exist without a window too. The selected mark
    // is only stored here and selects nothing yet.
    m_options.push_back(Option{OrEmpty(pszText), OrEmpty(pszValue), bSelected});
    if (!m_pWnd)
        return;
    const CSize sizeText = MeasureM(*OrEmpty(pszText) ? pszText : " ");
    const CSize sizeM = MeasureM();
    CRect rect;
    m_pWnd->GetWindowRect(&rect);
    ++m_nOptions;
    // The window only grows. A list box asks for two lines more than its options, up to ten: with
    // a cell 16 high the third option wants 5 * 16 = 80, and from the eighth on it stays at 160.
    const int nWantedWidth = std::max<int>(rect.Width(), sizeText.cx + 30);
    // A drop-down list shows one line: only its opened list would grow with the options.
    const int nWantedHeight = m_nStyle == 0 ? std::min(m_nOptions + 2, 10) * sizeM.cy : rect.Height();
    if (rect.Width() < nWantedWidth || rect.Height() < nWantedHeight)
        SetSize(nWantedWidth, std::max<int>(rect.Height(), nWantedHeight));
    Send(m_nStyle == 0 ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OrEmpty(pszText)));
}

void CFormSelect::MoveTo(int* px, int* py) {
    CFormElement::MoveTo(px, py);
    if (m_pWnd) {
        RECT r;
        GetRect(&r);
        *px += r.right - r.left + CONTROL_GAP;
    }
}

void CFormSelect::Reset() {
    if (!m_pWnd)
        return;
    const int nEntries = static_cast<int>(m_options.size());
    if (m_nStyle == 0) {
        // LB_SETSEL with index -1 clears all entries but works only on multiple-selection boxes; a
        // single-selection box is cleared through LB_SETCURSEL.
        if (m_bMultiple)
            Send(LB_SETSEL, FALSE, -1);
        else
            Send(LB_SETCURSEL, static_cast<WPARAM>(-1));
        for (int i = 0; i < nEntries; ++i)
            if (m_options[static_cast<size_t>(i)].bSelected) {
                // In a single-selection box each marked option replaces the one before, so the
                // last one marked wins.
                if (m_bMultiple)
                    Send(LB_SETSEL, TRUE, i);
                else
                    Send(LB_SETCURSEL, static_cast<WPARAM>(i));
            }
        return;
    }
    Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    BOOL bMarked = FALSE;
    for (int i = 0; i < nEntries; ++i)
        if (m_options[static_cast<size_t>(i)].bSelected) {
            Send(CB_SETCURSEL, static_cast<WPARAM>(i));
            bMarked = TRUE;
        }
    // With no option marked, a drop-down list falls back on its first entry, while a list box
    // stays without a selection.
    if (!bMarked && nEntries > 0)
        Send(CB_SETCURSEL, 0);
}

// The position of the query lives in m_nNextValue, which a null buffer rewinds. For a multiple
// select that call also takes a snapshot of the selected entries and returns FALSE if there are
// none. For the other kinds it returns TRUE without looking at the selection, so the first answer
// call may still return FALSE.
BOOL CFormSelect::GetNextValue(char* pszBuffer) {
    if (!m_pWnd)
        return FALSE;
    if (!pszBuffer) {
        m_nNextValue = 0;
        if (!m_bMultiple)
            return TRUE;
        m_nSelCount = static_cast<int>(Send(LB_GETSELCOUNT));
        if (m_nSelCount <= 0) {
            m_nSelCount = 0;
            return FALSE;
        }
        m_anSelItems.assign(static_cast<size_t>(m_nSelCount), 0);
        // The count actually copied replaces the one asked for. On LB_ERR (-1) the resize below
        // leaves an empty list, and the first answer call ends the query.
        m_nSelCount = static_cast<int>(Send(LB_GETSELITEMS, static_cast<WPARAM>(m_nSelCount),
                                            reinterpret_cast<LPARAM>(m_anSelItems.data())));
        m_anSelItems.resize(static_cast<size_t>(std::max(m_nSelCount, 0)));
        return TRUE;
    }
    int nEntry = -1;
    if (m_nStyle == 1) {
        // A drop-down list has one answer at most, so the second call ends the query.
        if (m_nNextValue != 0)
            return FALSE;
        nEntry = static_cast<int>(Send(CB_GETCURSEL));
    } else if (m_bMultiple) {
        if (m_nNextValue >= m_nSelCount) {
            m_anSelItems.clear();
            return FALSE;
        }
        nEntry = m_anSelItems[static_cast<size_t>(m_nNextValue)];
    } else {
        if (m_nNextValue != 0)
            return FALSE;
        nEntry = static_cast<int>(Send(LB_GETCURSEL));
    }
    // A control without a selection reports -1, which ends the query here.
    if (nEntry < 0 || nEntry >= static_cast<int>(m_options.size()))
        return FALSE;
    const Option& option = m_options[static_cast<size_t>(nEntry)];
    // An option without a value answers with its text. The CR marker keeps a value given as empty
    // apart from that case: it is not empty here, and the next line turns it into "".
    const CString& strAnswer = option.strValue.IsEmpty() ? option.strText : option.strValue;
    const char* psz = strAnswer == "\r" ? "" : strAnswer.GetString();
    // strncpy adds no terminator when the text fills its limit, so longer answers are cut to 1023
    // bytes and closed by hand. It pads short ones with zeros, so the buffer must hold 1024 bytes
    // even for a short answer.
    std::strncpy(pszBuffer, psz, 1023);
    pszBuffer[1023] = '\0';
    ++m_nNextValue;
    return TRUE;
}

CFormImage::CFormImage(int nForm, int nIndex, const char* pszName)
    : CFormElement(FORM_IMAGE, nForm, nIndex, pszName, nullptr) {}

// The rectangle is empty at 0, 0 rather than at m_ptPlace, which this kind's MoveTo leaves unset.
void CFormImage::GetRect(RECT* pRect) {
    *pRect = RECT{0, 0, 0, 0};
}
