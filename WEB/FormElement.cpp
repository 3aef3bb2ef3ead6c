// The form records that a page's form tags make.
#include "WEB/FormElement.h"

namespace {

const char* OrEmpty(const char* psz) {
    return psz ? psz : "";
}

} // namespace

CFormElement::CFormElement(int nForm, int nIndex, const char* pszName, const char* pszValue)
    : CFormElement(FORM_HIDDEN, nForm, nIndex, pszName, pszValue) {}

CFormElement::CFormElement(int nKind, int nForm, int nIndex, const char* pszName, const char* pszValue)
    : m_nForm(nForm), m_nIndex(nIndex), m_nKind(nKind), m_strName(OrEmpty(pszName)),
      m_strValue(OrEmpty(pszValue)) {}

void CFormElement::MoveTo(int* px, int* py) {
    m_ptPlace = CPoint(*px, *py);
}

void CFormElement::GetRect(RECT* pRect) {
    *pRect = RECT{m_ptPlace.x, m_ptPlace.y, m_ptPlace.x, m_ptPlace.y};
}

CFormEdit::CFormEdit(int nForm, int nIndex, const char* pszName, int nRows, int nCols, const char* pszText)
    : CFormElement(FORM_TEXT, nForm, nIndex, pszName, pszText), m_strInitial(OrEmpty(pszText)),
      m_bMultiLine(TRUE), m_nRows(nRows), m_nCols(nCols) {}

CFormEdit::CFormEdit(int nForm, int nIndex, const char* pszName, int nSize, int nMaxLength, BOOL bPassword,
                     const char* pszValue)
    : CFormElement(FORM_TEXT, nForm, nIndex, pszName, pszValue), m_strInitial(OrEmpty(pszValue)),
      m_bMultiLine(FALSE), m_nSize(nSize), m_nMaxLength(nMaxLength), m_bPassword(bPassword) {}

CFormButton::CFormButton(int nForm, int nIndex, const char* pszName, int nType, const char* pszLabel)
    : CFormElement(FORM_BUTTON, nForm, nIndex, pszName, pszLabel), m_nType(nType) {}

CFormCheckBox::CFormCheckBox(int nForm, int nIndex, const char* pszName, BOOL bChecked, const char* pszValue)
    : CFormElement(FORM_CHECKBOX, nForm, nIndex, pszName, pszValue), m_bInitialCheck(bChecked),
      m_bChecked(bChecked) {}

CFormRadioButton::CFormRadioButton(int nForm, int nIndex, const char* pszName, BOOL bChecked,
                                   const char* pszValue)
    : CFormElement(FORM_RADIO, nForm, nIndex, pszName, pszValue), m_bInitialCheck(bChecked),
      m_bChecked(bChecked) {}

CFormSelect::CFormSelect(int nForm, int nIndex, const char* pszName, int nSize, BOOL bMultiple)
    : CFormElement(FORM_SELECT, nForm, nIndex, pszName, nullptr), m_nStyle(nSize > 1 || bMultiple ? 0 : 1),
      m_nSize(nSize), m_bMultiple(bMultiple) {}

void CFormSelect::AddOption(const char* pszText, const char* pszValue, BOOL bSelected) {
    m_options.push_back(Option{OrEmpty(pszText), OrEmpty(pszValue), bSelected});
}

CFormImage::CFormImage(int nForm, int nIndex, const char* pszName)
    : CFormElement(FORM_IMAGE, nForm, nIndex, pszName, nullptr) {}

void CFormImage::GetRect(RECT* pRect) {
    *pRect = RECT{0, 0, 0, 0};
}
