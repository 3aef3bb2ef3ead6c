// CFormElement and its kinds: the controls that a page's form tags make. Most own a standard control,
// a child window of the view with the command id 23000 + the control's index; hidden inputs and image
// buttons have none. A control whose window could not be made (or a view without a window, as in the
// layout's tests) keeps its value, check mark and options in the record alone.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <memory>
#include <vector>

class CFont;
class CPageViewSite;
class CWnd;

enum {
    FORM_HIDDEN = 0,
    FORM_BUTTON = 1,
    FORM_TEXT = 2,
    FORM_CHECKBOX = 3,
    FORM_RADIO = 4,
    FORM_SELECT = 5,
    FORM_IMAGE = 6
};

// The first command id of the controls' windows.
#define FORM_COMMAND_FIRST 23000

// INPUT TYPE=HIDDEN, and the base of the other kinds.
class CFormElement {
public:
    CFormElement(int nForm, int nIndex, const char* pszName, const char* pszValue);
    virtual ~CFormElement();
    CFormElement(const CFormElement&) = delete;
    CFormElement& operator=(const CFormElement&) = delete;

    // Puts the control at the page point; controls with a window advance *px past it.
    virtual void MoveTo(int* px, int* py);
    // The control's rectangle in page coordinates; empty at its place without a window.
    virtual void GetRect(RECT* pRect);
    virtual void Reset() {}
    // Shows and enables the window, or hides and disables it.
    void Show(BOOL bShow);
    int GetKind() const { return m_nKind; }
    int GetFormIndex() const { return m_nForm; }
    const char* GetName() const { return m_strName; }
    virtual const char* GetValue() { return m_strValue; }
    CWnd* GetWnd() const { return m_pWnd.get(); }
    BOOL IsShown() const { return m_bShown; }

protected:
    CFormElement(int nKind, int nForm, int nIndex, const char* pszName, const char* pszValue);
    // Makes the window as a child of the active view, sized from the M cell of the font: width and
    // height in cells plus the extra pixels. FALSE (and no window) when there is no view window.
    BOOL CreateControl(std::unique_ptr<CWnd> pWnd, LPCTSTR pszClass, LPCTSTR pszText, DWORD dwStyle,
                       DWORD dwExStyle, BOOL bFixedFont);
    // The M cell of the control's font, measured in the window's DC.
    CSize MeasureM(const char* pszText = "M");
    void SetSize(int cx, int cy);
    CFont* GetFont() const;
    LRESULT Send(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;

public:
    int m_nForm;
    int m_nIndex;
    int m_nKind;
    std::unique_ptr<CWnd> m_pWnd;
    CPageViewSite* m_pView = nullptr; // not owned: the view the window lives in
    CString m_strName;
    CString m_strValue;
    CPoint m_ptPlace; // where the layout put the control
    BOOL m_bShown = FALSE;
    BOOL m_bFixedFont = FALSE;
};

// INPUT TYPE=TEXT and PASSWORD, TEXTAREA, ISINDEX.
class CFormEdit : public CFormElement {
public:
    // Multi-line.
    CFormEdit(int nForm, int nIndex, const char* pszName, int nRows, int nCols, const char* pszText);
    // Single-line.
    CFormEdit(int nForm, int nIndex, const char* pszName, int nSize, int nMaxLength, BOOL bPassword,
              const char* pszValue);
    void MoveTo(int* px, int* py) override;
    void Reset() override;
    // The window's text as it stands.
    const char* GetValue() override;

    CString m_strInitial;
    BOOL m_bMultiLine;
    int m_nRows = 1, m_nCols = 0; // multi-line
    int m_nSize = 0, m_nMaxLength = 0;
    BOOL m_bPassword = FALSE;
};

// INPUT TYPE=SUBMIT (type 0) and RESET (type 1).
class CFormButton : public CFormElement {
public:
    CFormButton(int nForm, int nIndex, const char* pszName, int nType, const char* pszLabel);
    void MoveTo(int* px, int* py) override;
    int m_nType;
};

// A check box or a radio button: a 13 by 13 window without text.
class CFormCheckElement : public CFormElement {
public:
    BOOL GetCheck() const;
    void SetCheck(BOOL bCheck);
    void MoveTo(int* px, int* py) override;
    void Reset() override { SetCheck(m_bInitialCheck); }
    BOOL m_bInitialCheck;
    BOOL m_bChecked; // the mark without a window

protected:
    CFormCheckElement(int nKind, int nForm, int nIndex, const char* pszName, BOOL bChecked,
                      const char* pszValue, DWORD dwButtonStyle);
};

class CFormCheckBox : public CFormCheckElement {
public:
    CFormCheckBox(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue);
};

// Not automatic: the page sets the marks of its group.
class CFormRadioButton : public CFormCheckElement {
public:
    CFormRadioButton(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue);
};

// SELECT with its OPTIONs.
class CFormSelect : public CFormElement {
public:
    struct Option {
        CString strText;
        CString strValue; // a value given as empty is the one-character marker CR
        BOOL bSelected;
    };

    CFormSelect(int nForm, int nIndex, const char* pszName, int nSize, BOOL bMultiple);
    void AddOption(const char* pszText, const char* pszValue, BOOL bSelected);
    void Close() { m_bClosed = TRUE; }
    void MoveTo(int* px, int* py) override;
    void Reset() override;
    // The value query: null starts it; then each call writes the next answer (at most 1024 bytes with
    // the terminator) until it returns FALSE.
    BOOL GetNextValue(char* pszBuffer);

    BOOL m_bClosed = FALSE;
    int m_nStyle; // 0 list box, 1 drop-down list
    int m_nSize;
    int m_nOptions = 0;
    BOOL m_bMultiple;
    int m_nSelCount = 0;
    std::vector<int> m_anSelItems; // the selected entries while a query runs
    int m_nNextValue = 0;
    std::vector<Option> m_options; // entry i of the window is option i: the windows do not sort
};

// INPUT TYPE=IMAGE: the page's image item stands for it.
class CFormImage : public CFormElement {
public:
    CFormImage(int nForm, int nIndex, const char* pszName);
    void MoveTo(int*, int*) override {}
    void GetRect(RECT* pRect) override;
    void SetClickPoint(CPoint point) {
        m_bClicked = TRUE;
        m_ptClick = point;
    }
    BOOL m_bClicked = FALSE;
    CPoint m_ptClick;
};
