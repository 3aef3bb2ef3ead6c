// CNewDirectoryDlg: the fields and the URL follow each other; OK checks port, type and host and moves
// the URL to the end of the history list.
#include "Tolvex/NewDirectoryDlg.h"

#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/GopherUrl.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBox.h"

#include <cstring>

// Holds a gopher location as separate fields and as one URL, and turns an edit on either side into
// the other. A field edit reads the controls into the members, builds the URL and writes it back;
// a URL edit is parsed into the members and put straight into the field controls. The handlers
// ignore changes that arrive while IsExchanging is true, and m_bSync is off during the direct
// writes, so neither side answers the other. The type index is shared by this table, the
// NEWDIR_TYPE_ values, the list box and NewDirectoryTypeChar, so all four must keep one order.
const char* const g_newDirectoryTypes[5] = {"Directory", "Text File", "Binary File", "Search Query",
                                            "Unknown"};

char NewDirectoryTypeChar(int nIndex) {
    // Indexed by the NEWDIR_TYPE_ values: 2 (binary) gives '5' and 4 (unknown) gives '3'. An index
    // outside the list, such as -1 for no selection, counts as a directory.
    static const char kTypes[] = "10573";
    return nIndex >= 0 && nIndex < 5 ? kTypes[nIndex] : '1';
}

int NewDirectoryTypeIndex(char chType) {
    switch (chType) {
    case '1':
        return NEWDIR_TYPE_DIRECTORY;
    case '0':
        return NEWDIR_TYPE_TEXT;
    case '7':
        return NEWDIR_TYPE_SEARCH;
    default:
        // strchr also finds the terminating zero, so without the first test a type of 0 would
        // count as binary. Many characters share this entry: 'g' gives index 2, which
        // NewDirectoryTypeChar turns into '5'.
        if (chType != 0 && std::strchr("4569ISM:;<hgp", chType))
            return NEWDIR_TYPE_BINARY;
        return NEWDIR_TYPE_UNKNOWN;
    }
}

BEGIN_MESSAGE_MAP(CNewDirectoryDlg, CGopherDialog)
ON_EN_CHANGE(IDC_EDIT_1000, OnFieldChanged)
ON_EN_CHANGE(IDC_EDIT_1001, OnFieldChanged)
ON_EN_CHANGE(IDC_EDIT_1002, OnFieldChanged)
ON_EN_CHANGE(IDC_EDIT_1012, OnFieldChanged)
ON_CBN_SELCHANGE(IDC_LIST_1010, OnTypeChanged)
ON_CBN_SELCHANGE(IDC_URL_COMBO, OnUrlSelected)
ON_CBN_EDITCHANGE(IDC_URL_COMBO, OnUrlTyped)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CNewDirectoryDlg::CNewDirectoryDlg(CWnd* pParent) : CGopherDialog(IDD_NEW_DIRECTORY, pParent) {}

void CNewDirectoryDlg::DoDataExchange(CDataExchange* pDX) {
    CGopherDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strHost);
    DDX_Text(pDX, IDC_EDIT_1001, m_strPath);
    DDX_Text(pDX, IDC_EDIT_1002, m_strPort);
    DDX_CBIndex(pDX, IDC_LIST_1010, m_nTypeIndex);
    DDX_CBString(pDX, IDC_URL_COMBO, m_strUrl);
    DDX_Text(pDX, IDC_EDIT_1012, m_strSearch);
}

BOOL CNewDirectoryDlg::OnInitDialog() {
    // The type list is filled before the base's exchange selects the preset entry.
    for (const char* pszType : g_newDirectoryTypes)
        ::SendDlgItemMessage(m_hWnd, IDC_LIST_1010, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszType));
    CGopherDialog::OnInitDialog();
    CWinApp* pApp = AfxGetApp();
    const int nTotal = pApp ? static_cast<int>(pApp->GetProfileInt("History", "Total", 0)) : 0;
    // Counts down so that the highest number is added first: a total of 3 adds History2, History1,
    // History0. Without an application nTotal is 0, so pApp is not used here.
    for (int i = nTotal - 1; i >= 0; --i) {
        CString strName;
        strName.Format("History%d", i);
        const CString strEntry = pApp->GetProfileString("History", strName, "");
        ::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(static_cast<const char*>(strEntry)));
    }
    // The built-in entry goes to the profile as well as to the list, so the next run reads it back
    // with a total of 1.
    if (nTotal == 0 && pApp) {
        pApp->WriteProfileString("History", "History0", GOPHER_BUILTIN_SITE);
        ::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(GOPHER_BUILTIN_SITE));
        pApp->WriteProfileInt("History", "Total", 1);
    }
    ::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the history entry just selected is not parsed into
    // the fields; OnShowWindow then builds the URL from the preset fields.
    m_strUrl.Empty();
    UpdateSearchReadOnly();
    return TRUE;
}

void CNewDirectoryDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
    CGopherDialog::OnShowWindow(bShow, nStatus);
    BuildGopherUrl();
}

void CNewDirectoryDlg::UpdateSearchReadOnly() {
    if (m_hWnd)
        ::SendDlgItemMessage(m_hWnd, IDC_EDIT_1012, EM_SETREADONLY, m_nTypeIndex != NEWDIR_TYPE_SEARCH, 0);
}

void CNewDirectoryDlg::BuildGopherUrl() {
    // Reads the controls first, because building from stale members would lose the latest edit.
    // Without a window the members are used as they are.
    if (m_hWnd)
        Exchange(TRUE);
    const char chType = NewDirectoryTypeChar(m_nTypeIndex);
    // The leading :: is needed: the member of the same name hides the free function.
    m_strUrl = ::BuildGopherUrl(m_strHost, m_strPort, chType, m_strPath, m_strSearch);
    if (m_hWnd)
        Exchange(FALSE);
}

void CNewDirectoryDlg::ParseGopherUrl(const CString& strSource) {
    m_strHost.Empty();
    m_strPath.Empty();
    m_strSearch.Empty();
    // These defaults stand for an empty URL; the directory type also stands for a URL that names
    // no type.
    m_strPort = "70";
    m_nTypeIndex = NEWDIR_TYPE_DIRECTORY;
    if (!strSource.IsEmpty()) {
        CGopherUrlParts parts;
        parts.strSearch.Empty();
        ::ParseGopherUrl(strSource, parts);
        m_strHost = parts.strHost;
        m_strPort = parts.strPort;
        m_strPath = parts.strSelector;
        m_strSearch = parts.strSearch;
        if (parts.bHasType) {
            m_nTypeIndex = NewDirectoryTypeIndex(parts.strType[0]);
            UpdateSearchReadOnly();
        }
    }
    // Each SetDlgItemText sends EN_CHANGE at once. With m_bSync still on, writing the host would
    // run BuildGopherUrl, whose exchange would read the old path back over the parsed one. The URL
    // box is left alone, since the user may be typing in it.
    if (m_bSync && m_hWnd) {
        m_bSync = FALSE;
        ::SetDlgItemText(m_hWnd, IDC_EDIT_1000, m_strHost);
        ::SetDlgItemText(m_hWnd, IDC_EDIT_1001, m_strPath);
        ::SetDlgItemText(m_hWnd, IDC_EDIT_1002, m_strPort);
        ::SetDlgItemText(m_hWnd, IDC_EDIT_1012, m_strSearch);
        ::SendDlgItemMessage(m_hWnd, IDC_LIST_1010, CB_SETCURSEL, static_cast<WPARAM>(m_nTypeIndex), 0);
        m_bSync = TRUE;
    }
}

void CNewDirectoryDlg::OnFieldChanged() {
    if (m_bSync && !IsExchanging())
        BuildGopherUrl();
}

void CNewDirectoryDlg::OnTypeChanged() {
    if (IsExchanging())
        return;
    // The exchange inside BuildGopherUrl fetches the new selection into m_nTypeIndex, which
    // UpdateSearchReadOnly tests afterwards.
    if (m_bSync)
        BuildGopherUrl();
    UpdateSearchReadOnly();
}

void CNewDirectoryDlg::OnUrlSelected() {
    if (IsExchanging())
        return;
    Exchange(TRUE);
    // At CBN_SELCHANGE the edit part still shows the previous text, so the new URL is fetched from
    // the list by its index.
    const int nSel = static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_GETCURSEL, 0, 0));
    if (nSel >= 0) {
        char szText[2048] = {};
        const int nLength = static_cast<int>(
            ::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_GETLBTEXTLEN, static_cast<WPARAM>(nSel), 0));
        // The length excludes the terminating zero, so at most 2047 characters fit. A longer
        // entry, or CB_ERR (-1), leaves the text from the exchange in use.
        if (nLength >= 0 && nLength < static_cast<int>(sizeof szText)) {
            ::SendDlgItemMessage(m_hWnd, IDC_URL_COMBO, CB_GETLBTEXT, static_cast<WPARAM>(nSel),
                                 reinterpret_cast<LPARAM>(szText));
            m_strUrl = szText;
        }
    }
    ParseGopherUrl(m_strUrl);
}

void CNewDirectoryDlg::OnUrlTyped() {
    if (IsExchanging())
        return;
    // CBN_EDITCHANGE comes after the edit part has changed, so here the exchange alone gets the
    // new URL.
    Exchange(TRUE);
    ParseGopherUrl(m_strUrl);
}

CString CNewDirectoryDlg::CheckFields(const CString& strHost, const CString& strPort, int nTypeIndex,
                                      CString& strCaption, UINT& nFocusID) {
    nFocusID = 0;
    // An empty port passes this test and is caught by the next one: "7x" fails here, "" and "0"
    // fail there.
    if (strPort.str().find_first_not_of("0123456789") != std::string::npos) {
        strCaption = "Incorrect port value";
        nFocusID = IDC_EDIT_1002;
        return "Only numeric values may be used for\nport numbers";
    }
    // A port beyond 65535 would wrap round to another one: it is no valid port either.
    if (strPort.IsEmpty() || GopherPortNumber(strPort) == 0) {
        strCaption = "Incorrect port value";
        nFocusID = IDC_EDIT_1002;
        return "There must be a valid port number\nfor the gopher site";
    }
    // nFocusID stays 0, so OnOK moves no focus after this message.
    if (nTypeIndex == NEWDIR_TYPE_UNKNOWN || strHost.IsEmpty()) {
        strCaption = "Incorrect type";
        return "You are specifing an invalid gopher type\nPlease use a valid URL";
    }
    return CString();
}

void CNewDirectoryDlg::OnOK() {
    CString strCaption;
    UINT nFocusID = 0;
    const CString strMessage = CheckFields(m_strHost, m_strPort, m_nTypeIndex, strCaption, nFocusID);
    if (!strMessage.IsEmpty()) {
        ::MessageBox(m_hWnd, strMessage, strCaption, MB_OK);
        if (nFocusID != 0 && m_hWnd)
            if (CWnd* pEdit = GetDlgItem(static_cast<int>(nFocusID)))
                pEdit->SetFocus();
        return;
    }
    if (m_hWnd)
        Exchange(TRUE);
    // Reached only when the checks passed; a failed check returns earlier and leaves the dialog
    // open and the history untouched.
    RecordHistoryUrl(m_strUrl);
    m_bAccepted = TRUE;
    EndDialog(IDOK);
}

void CNewDirectoryDlg::OnCancel() {
    m_bAccepted = FALSE;
    EndDialog(IDCANCEL);
}
