// CFormElement and its kinds: the records that a page's form tags make. Each keeps what its tag said
// (name, value, size, check state, options) and its place in the page; the controls have no windows yet,
// so each takes no room on the page.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <vector>

enum {
    FORM_HIDDEN = 0,
    FORM_BUTTON = 1,
    FORM_TEXT = 2,
    FORM_CHECKBOX = 3,
    FORM_RADIO = 4,
    FORM_SELECT = 5,
    FORM_IMAGE = 6
};

// INPUT TYPE=HIDDEN, and the base of the other kinds.
class CFormElement {
public:
    CFormElement(int nForm, int nIndex, const char* pszName, const char* pszValue);
    virtual ~CFormElement() = default;
    CFormElement(const CFormElement&) = delete;
    CFormElement& operator=(const CFormElement&) = delete;

    // Puts the control at the page point; controls with a window advance *px past it.
    virtual void MoveTo(int* px, int* py);
    // The control's rectangle in page coordinates.
    virtual void GetRect(RECT* pRect);
    virtual void Reset() {}
    void Show(BOOL bShow) { m_bShown = bShow; }
    int GetKind() const { return m_nKind; }
    int GetFormIndex() const { return m_nForm; }
    const char* GetName() const { return m_strName; }
    virtual const char* GetValue() { return m_strValue; }
    BOOL IsShown() const { return m_bShown; }

protected:
    CFormElement(int nKind, int nForm, int nIndex, const char* pszName, const char* pszValue);

public:
    int m_nForm;
    int m_nIndex;
    int m_nKind;
    CString m_strName;
    CString m_strValue;
    CPoint m_ptPlace; // where the layout put the control
    BOOL m_bShown = FALSE;
};

// INPUT TYPE=TEXT and PASSWORD, TEXTAREA, ISINDEX.
class CFormEdit : public CFormElement {
public:
    // Multi-line.
    CFormEdit(int nForm, int nIndex, const char* pszName, int nRows, int nCols, const char* pszText);
    // Single-line.
    CFormEdit(int nForm, int nIndex, const char* pszName, int nSize, int nMaxLength, BOOL bPassword,
              const char* pszValue);
    void Reset() override { m_strValue = m_strInitial; }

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
    int m_nType;
};

class CFormCheckBox : public CFormElement {
public:
    CFormCheckBox(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue);
    BOOL GetCheck() const { return m_bChecked; }
    void Reset() override { m_bChecked = m_bInitialCheck; }
    BOOL m_bInitialCheck;
    BOOL m_bChecked;
};

class CFormRadioButton : public CFormElement {
public:
    CFormRadioButton(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue);
    BOOL GetCheck() const { return m_bChecked; }
    void SetCheck(BOOL bCheck) { m_bChecked = bCheck; }
    void Reset() override { m_bChecked = m_bInitialCheck; }
    BOOL m_bInitialCheck;
    BOOL m_bChecked;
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
    void Reset() override {}

    BOOL m_bClosed = FALSE;
    int m_nStyle; // 0 list box, 1 drop-down list
    int m_nSize;
    BOOL m_bMultiple;
    std::vector<Option> m_options;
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
