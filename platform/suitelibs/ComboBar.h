// CComboBar: the tool-bar library's bar with a label and an editable drop-down list (the URL box).
#pragma once

#include "platform/suitelibs/ToolBar.h"

#include <functional>

class QComboBox;

// The entry callback: the document's member that takes the entered text and the index of the chosen
// entry (-1 for typed text). Its result is not used.
typedef int (CCmdTarget::*COMBOENTRYPROC)(const CString& strText, int nIndex);

class CComboBar : public CToolBar {
public:
    CComboBar();
    ~CComboBar() override;

    // The label (with its "&" mnemonic) stands before the box; the second text is the bar's title.
    // The bar docks only at the top or the bottom.
    BOOL Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszLabel, LPCSTR lpszSecond, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    // The callback runs when the user presses Enter in the box or picks an entry from the list.
    void SetCallback(CCmdTarget* pTarget, COMBOENTRYPROC pfnEntered);
    template <class T> void SetCallback(T* pTarget, int (T::*pfnEntered)(const CString&, int)) {
        SetCallback(static_cast<CCmdTarget*>(pTarget), static_cast<COMBOENTRYPROC>(pfnEntered));
    }

    // Entries: a URL shown in the list, with its title as the entry's tool tip.
    void ResetContent();
    int AddEntry(LPCSTR lpszURL, LPCSTR lpszTitle);
    // Selects entry nIndex, whose URL becomes the box's text; -1 selects none. Returns the index or -1.
    int SetCurSel(int nIndex);
    int GetCurSel() const;
    int GetEntryCount() const;
    CString GetEntryText(int nIndex) const;
    CString GetEntryTitle(int nIndex) const;
    CString GetEditText() const;
    void SetEditText(LPCSTR lpszText);
    // Gives the box the keyboard focus with its text selected; returns the window that had it.
    CWnd* SetFocus();

    // What the box does on Enter or a pick: hands the text to the callback. Returns the callback's
    // result, 0 without one.
    int OnEntered(const CString& strText, int nIndex);

    CString GetLabel() const { return m_strLabel; }
    CString GetSecondText() const { return m_strSecond; }

private:
    QComboBox* m_pCombo = nullptr; // owned by the bar's widget
    CString m_strLabel;
    CString m_strSecond;
    CCmdTarget* m_pTarget = nullptr; // not owned
    COMBOENTRYPROC m_pfnEntered = nullptr;
};
