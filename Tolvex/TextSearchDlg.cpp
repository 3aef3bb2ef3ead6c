// CTextSearchDlg: the query is rebuilt after every change the user makes to a word field.
#include "Tolvex/TextSearchDlg.h"

#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/DialogControls.h"

namespace {

// Appends each blank-separated word of strWords after strJoin.
void AppendWords(CString& strQuery, CString strWords, const char* pszJoin) {
    // Every pass cuts off at least the blank it found, so the loop ends. "a  b" adds "a", then
    // finds a blank at position 0 and adds nothing, and leaves "b" for the last step.
    while (strWords.Find(' ') >= 0) {
        const int nBlank = strWords.Find(' ');
        if (nBlank != 0)
            strQuery += pszJoin + strWords.Left(nBlank);
        strWords = strWords.Mid(nBlank + 1);
    }
    // The last word has no blank behind it; a trailing blank leaves nothing to add.
    if (!strWords.IsEmpty())
        strQuery += pszJoin + strWords;
}

} // namespace

BEGIN_MESSAGE_MAP(CTextSearchDlg, CGopherDialog)
ON_EN_CHANGE(IDC_EDIT_1001, OnWordsChanged)
ON_EN_CHANGE(IDC_EDIT_1002, OnWordsChanged)
ON_EN_CHANGE(IDC_EDIT_1011, OnWordsChanged)
END_MESSAGE_MAP()

CTextSearchDlg::CTextSearchDlg() : CGopherDialog(IDD_TEXT_SEARCH, nullptr) {}

CString CTextSearchDlg::ComposeQuery(const CString& strSearchFor, const CString& strAlternatives,
                                     const CString& strExcluding) {
    // "cat", "dog fox" and "cow" give "cat OR dog OR fox NOT cow".
    CString strQuery = strSearchFor;
    AppendWords(strQuery, strAlternatives, " OR ");
    AppendWords(strQuery, strExcluding, " NOT ");
    return strQuery;
}

void CTextSearchDlg::BuildSearchQuery() {
    // This read also overwrites m_strFinalQuery with the text shown, so the query is composed only
    // afterwards.
    Exchange(TRUE);
    m_strFinalQuery = ComposeQuery(m_strSearchFor, m_strAlternatives, m_strExcluding);
    Exchange(FALSE);
}

void CTextSearchDlg::DoDataExchange(CDataExchange* pDX) {
    CGopherDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strFinalQuery);
    DDX_Text(pDX, IDC_EDIT_1001, m_strSearchFor);
    DDX_Text(pDX, IDC_EDIT_1002, m_strAlternatives);
    DDX_Text(pDX, IDC_EDIT_1011, m_strExcluding);
}

void CTextSearchDlg::OnWordsChanged() {
    // Writing the fields back in BuildSearchQuery can raise EN_CHANGE again; without this test the
    // handler would call itself through its own update.
    if (!IsExchanging())
        BuildSearchQuery();
}

void CTextSearchDlg::OnOK() {
    m_bAccepted = TRUE;
    // The final query is read from its own field and not composed again. If the exchange fails,
    // the dialog stays open.
    if (Exchange(TRUE))
        EndDialog(IDOK);
}

void CTextSearchDlg::OnCancel() {
    m_bAccepted = FALSE;
    EndDialog(IDCANCEL);
}
