// The class library's control wrappers (CButton, CEdit, CStatic, CListBox, CComboBox) and the
// control-notification map entries.
#pragma once

#include "platform/classlib/String.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/Wnd.h"

// Map entries for control notifications, each an ON_CONTROL.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)

// Each method sends one message to m_hWnd and the object keeps no state of its own, so the control
// must exist before any of them means something.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    using CWnd::Create;
    // The using-declaration above matters: without it this overload would hide the ones inherited
    // from CWnd. The same holds for the other wrappers.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }
    // The result mixes the check state with other bits, such as pushed and focus. A checked button
    // that has the focus gives BST_CHECKED | BST_FOCUS, so compare bits here, or call GetCheck for
    // the check state alone.
    UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL bHighlight) { ::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight), 0); }
    // The low word of a window style belongs to the control class and the high word to the WS_
    // flags. A style of 0x50010003 gives 0x0003, which is BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
    }

    // An owner-drawn button (BS_OWNERDRAW) draws itself here when its parent leaves WM_DRAWITEM alone.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pLResult) override;
};

// The messages sent here are answered by EditProc in Edit.cpp, which works on either a one-line or
// a multi-line widget, so some results depend on ES_MULTILINE.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // A limit of 0 does not forbid typing: OnEditLimit turns it into the largest limit,
    // 0x7FFFFFFE.
    void LimitText(int nChars = 0) { ::SendMessage(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0); }
    // In Win32 EM_SETLIMITTEXT is a second name for EM_LIMITTEXT, so this does the same as
    // LimitText.
    void SetLimitText(UINT nMax) { ::SendMessage(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
    // Before any limit has been set, a one-line edit answers 30000 and a multi-line one
    // 0x7FFFFFFE.
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    // SetSel(0, -1) selects the whole text, and a start of -1 removes the selection. The third
    // argument is accepted but has no effect.
    void SetSel(int nStartChar, int nEndChar, BOOL = FALSE) {
        ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    }
    // Both positions come packed in one 32-bit result, so neither can exceed 65535. With no
    // selection the two are equal and give the caret's place.
    void GetSel(int& nStartChar, int& nEndChar) const {
        DWORD dw = static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
        nStartChar = LOWORD(dw);
        nEndChar = HIWORD(dw);
    }
    // With nothing selected the text goes in at the caret. An empty text deletes the selection.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        ::SendMessage(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                      reinterpret_cast<LPARAM>(lpszNewText));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly), 0));
    }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) {
        ::SendMessage(m_hWnd, EM_SETMODIFY, static_cast<WPARAM>(bModified), 0);
    }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    using CWnd::Create;
    // The default id 0xffff is -1 in 16 bits, shared by labels that are not looked up. A static
    // that is to be found by GetDlgItem needs an id of its own.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff) {
        return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Returns the icon that was set before, which is the caller's chance to destroy it if it owns
    // it.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessage(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
    // The image type in wParam tells the control how to read the handle. The bitmap it replaces is
    // returned, as with SetIcon.
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
};

// Indexes start at 0. Failures come back as negative numbers (LB_ERR is -1, LB_ERRSPACE is -2), so
// test a result before using it as an index.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)

public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // In a sorted list the new item may land anywhere, so use the returned index, not GetCount() -
    // 1, for a following SetItemData.
    int AddString(LPCTSTR lpszItem) { return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
    // Puts the item exactly at nIndex even in a sorted list; -1 appends it.
    int InsertString(int nIndex, LPCTSTR lpszItem) {
        return Send(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem));
    }
    // Later items move down by one, so a loop that deletes several should run from the last index
    // to the first.
    int DeleteString(UINT nIndex) { return Send(LB_DELETESTRING, nIndex, 0); }
    void ResetContent() { Send(LB_RESETCONTENT, 0, 0); }
    int GetCount() const { return Send(LB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(LB_GETCURSEL, 0, 0); }
    // Passing -1 clears the selection. That call returns LB_ERR as well, though it has not failed.
    int SetCurSel(int nSelect) { return Send(LB_SETCURSEL, static_cast<WPARAM>(nSelect), 0); }
    int GetTextLen(int nIndex) const { return Send(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0); }
    int GetText(int nIndex, LPTSTR lpszBuffer) const {
        return Send(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
    }
    // Asks for the length first, then lets the control write straight into the string's buffer.
    // For "Blue" the length is 4, the buffer gets 5 characters to hold the terminator, and the
    // string is closed at 4.
    void GetText(int nIndex, CString& rString) const {
        int nLen = GetTextLen(nIndex);
        // A bad index gives LB_ERR. It has to be caught here, because -1 + 1 would ask for a
        // buffer of no characters.
        if (nLen < 0) {
            rString.Empty();
            return;
        }
        GetText(nIndex, rString.GetBuffer(nLen + 1));
        rString.ReleaseBuffer(nLen);
    }
    // Matches the beginning of an item without regard to case. The search starts after nStartAfter
    // and wraps round to the top; -1 searches from the first item.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const {
        return Send(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem));
    }
    int FindStringExact(int nStartAfter, LPCTSTR lpszItem) const {
        return Send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem));
    }
    // Does not go through Send, whose int result would cut a pointer stored as item data to 32
    // bits in a 64-bit program.
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }

private:
    int Send(UINT nMsg, WPARAM wParam, LPARAM lParam) const {
        return static_cast<int>(::SendMessage(m_hWnd, nMsg, wParam, lParam));
    }
};

// Works as CListBox does, with the CB_ messages; CB_ERR is also -1.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int AddString(LPCTSTR lpszString) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)); }
    int InsertString(int nIndex, LPCTSTR lpszString) {
        return Send(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString));
    }
    int DeleteString(UINT nIndex) { return Send(CB_DELETESTRING, nIndex, 0); }
    void ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
    int GetCount() const { return Send(CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(CB_GETCURSEL, 0, 0); }
    int SetCurSel(int nSelect) { return Send(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0); }
    // The selection in the edit part: a start of -1 removes it, an end of -1 runs to the text's end.
    BOOL SetEditSel(int nStartChar, int nEndChar) {
        // The casts to WORD turn -1 into 0xFFFF, so SetEditSel(0, -1) sends 0xFFFF0000 and selects
        // everything.
        return Send(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar)));
    }
    // The start is in the low word and the end in the high word: a selection from 2 to 5 gives
    // 0x00050002.
    DWORD GetEditSel() const { return static_cast<DWORD>(Send(CB_GETEDITSEL, 0, 0)); }
    int GetLBTextLen(int nIndex) const { return Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0); }
    int GetLBText(int nIndex, LPTSTR lpszText) const {
        return Send(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
    }
    // The same steps as CListBox::GetText, with the same test for a negative length before the
    // buffer is requested.
    void GetLBText(int nIndex, CString& rString) const {
        int nLen = GetLBTextLen(nIndex);
        if (nLen < 0) {
            rString.Empty();
            return;
        }
        GetLBText(nIndex, rString.GetBuffer(nLen + 1));
        rString.ReleaseBuffer(nLen);
    }
    int FindString(int nStartAfter, LPCTSTR lpszString) const {
        return Send(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString));
    }
    int FindStringExact(int nStartAfter, LPCTSTR lpszString) const {
        return Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nStartAfter),
                    reinterpret_cast<LPARAM>(lpszString));
    }
    // Finds an item by its beginning and also makes it the current one. When nothing matches it
    // returns CB_ERR and leaves the selection as it was.
    int SelectString(int nStartAfter, LPCTSTR lpszString) {
        return Send(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString));
    }
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    // The value travels at full width in lParam. Only the status comes back through Send's int, so
    // nothing is lost here.
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }
    BOOL LimitText(int nMaxChars) { return Send(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars), 0); }

private:
    int Send(UINT nMsg, WPARAM wParam, LPARAM lParam) const {
        return static_cast<int>(::SendMessage(m_hWnd, nMsg, wParam, lParam));
    }
};
