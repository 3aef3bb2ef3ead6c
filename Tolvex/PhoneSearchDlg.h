// CPhoneSearchDlg: the "Phone Book Search" dialog, whose general string and field values make the query
// sent to a CSO phone-book server.
#pragma once

#include "Tolvex/GopherDialog.h"

enum { CSO_FIELD_COUNT = 23 };

// The CSO field names in the order of the field list.
extern const char* const g_csoFieldNames[CSO_FIELD_COUNT];

class CPhoneSearchDlg : public CGopherDialog {
public:
    CPhoneSearchDlg();

    // The general string, then " name=value" for every field with a value, in the list's order.
    static CString ComposeQuery(const CString& strGeneral, const CString (&values)[CSO_FIELD_COUNT]);

    // Every run starts blank.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    CString m_values[CSO_FIELD_COUNT];
    CString m_strGeneral; // the general string; after OK the whole query
    CString m_strField;   // the field selected in the list
    CString m_strValue;

protected:
    afx_msg void OnValueChanged();

    DECLARE_MESSAGE_MAP()
};
