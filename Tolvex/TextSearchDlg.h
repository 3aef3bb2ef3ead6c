// CTextSearchDlg: the "Text Search" dialog, whose three word fields make the query of an index search.
#pragma once

#include "Tolvex/GopherDialog.h"

class CTextSearchDlg : public CGopherDialog {
public:
    CTextSearchDlg();

    // The query of the three fields: the words to find as typed, each alternative after " OR ", each
    // excluded word after " NOT "; runs of blanks make no empty term.
    static CString ComposeQuery(const CString& strSearchFor, const CString& strAlternatives,
                                const CString& strExcluding);
    // Reads the fields, composes the final query and shows it.
    void BuildSearchQuery();

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    CString m_strFinalQuery;
    CString m_strSearchFor;
    CString m_strAlternatives;
    CString m_strExcluding;

protected:
    afx_msg void OnWordsChanged();

    DECLARE_MESSAGE_MAP()
};
