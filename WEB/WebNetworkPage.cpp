// CWebNetworkPage: the Network page of the Web Options sheet.
#include "WEB/WebNetworkPage.h"

#include "WEB/Url.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBox.h"

// Edits the start page and proxy settings kept in the profile section "Settings". The constructor
// reads them into members, DoDataExchange moves them to the controls and checks them on the way
// back, and OnApply writes them out. "Proxy Enabled" has no member: between OnInitDialog and
// OnApply the check box itself holds it. A failed check ends in CDataExchange::Fail, which throws,
// so the code after it runs only with values that passed.
BEGIN_MESSAGE_MAP(CWebNetworkPage, CPropSheetPage)
ON_BN_CLICKED(IDC_USE_PROXY, OnUseProxy)
ON_COMMAND_RANGE(IDC_START_HOME_PAGE, IDC_START_BLANK_PAGE, OnStartingMethod)
ON_EN_CHANGE(IDC_PROXY_HOST, OnChanged)
ON_EN_CHANGE(IDC_PROXY_PORT, OnChanged)
ON_EN_CHANGE(IDC_START_URL_TEXT, OnChanged)
ON_BN_CLICKED(IDC_START_CURRENT_PAGE, OnCurrentPage)
END_MESSAGE_MAP()

CWebNetworkPage::CWebNetworkPage(COleBaseDoc* pDoc) : CPropSheetPage(IDD_NETWORK_PAGE), m_pDoc(pDoc) {
    if (CWinApp* pApp = AfxGetApp()) {
        m_strProxyServer = pApp->GetProfileString("Settings", "Proxy Server", "");
        m_nProxyPort = static_cast<UINT>(pApp->GetProfileInt("Settings", "Proxy Port", 0));
        m_nStartingMethod = static_cast<int>(pApp->GetProfileInt("Settings", "Starting Method", 2));
        m_strStartingURL = pApp->GetProfileString("Settings", "Starting URL", "");
    }
}

CWebNetworkPage::~CWebNetworkPage() = default;

void CWebNetworkPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROXY_HOST, m_strProxyServer);
    // Loading can use the stock exchange, but saving goes through ExchangePort so that bad text
    // gets this page's own message.
    if (!pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_PROXY_PORT, m_nProxyPort);
    else
        ExchangePort(pDX);
    DDX_Radio(pDX, IDC_START_HOME_PAGE, m_nStartingMethod);
    DDX_Text(pDX, IDC_START_URL_TEXT, m_strStartingURL);
    if (!pDX->m_bSaveAndValidate)
        return;
    // A retrieval would quietly go direct, or to a port that cannot exist, and a start page that does not
    // parse would open nothing: the user hears about it here instead.
    if (::IsDlgButtonChecked(m_hWnd, IDC_USE_PROXY) == BST_CHECKED) {
        // The trimmed copy serves the test only: a host of blanks counts as missing, while
        // m_strProxyServer keeps the text as typed.
        CString strHost = m_strProxyServer;
        strHost.TrimLeft();
        strHost.TrimRight();
        if (strHost.IsEmpty()) {
            pDX->PrepareEditCtrl(IDC_PROXY_HOST);
            AfxMessageBox("Proxy Host: enter the name or address of the proxy server, or turn the proxy off.",
                          MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // ExchangePort has already refused letters and numbers above 65535, so only 0, from an
        // empty field or a typed zero, is left to catch.
        if (m_nProxyPort < 1)
            RefusePort(pDX);
    }
    // The URL text is checked only when choice 3 uses it; with choices 0 to 2 whatever was typed
    // is kept.
    if (m_nStartingMethod == 3 && !CUrl(m_strStartingURL).IsValid()) {
        pDX->PrepareEditCtrl(IDC_START_URL_TEXT);
        AfxMessageBox("Starting URL: \"" + m_strStartingURL + "\" is not a valid URL.",
                      MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void CWebNetworkPage::ExchangePort(CDataExchange* pDX) {
    // Digits only, at most 65535; 0 (or nothing) stands for no port while the proxy is off.
    pDX->PrepareEditCtrl(IDC_PROXY_PORT);
    char szText[32] = {};
    ::GetDlgItemText(m_hWnd, IDC_PROXY_PORT, szText, sizeof szText);
    CString strText = szText;
    strText.TrimLeft();
    strText.TrimRight();
    UINT nPort = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char ch = strText[i];
        // Testing nPort before it grows keeps the UINT from wrapping, as it cannot pass 65535 * 10
        // + 9 = 655359. With "655361" the fifth digit gives 65536 and the sixth is refused here.
        if (ch < '0' || ch > '9' || nPort > 65535)
            RefusePort(pDX);
        nPort = nPort * 10 + static_cast<UINT>(ch - '0');
    }
    // A number that goes over on its last digit gets past the loop: "70000" is refused only here.
    if (nPort > 65535)
        RefusePort(pDX);
    m_nProxyPort = nPort;
}

// Does not return, because Fail throws; ExchangePort relies on that and has no return after its
// calls. PrepareEditCtrl comes first so that Fail puts the focus on the port field.
void CWebNetworkPage::RefusePort(CDataExchange* pDX) {
    pDX->PrepareEditCtrl(IDC_PROXY_PORT);
    AfxMessageBox("Proxy Port: enter a port number from 1 to 65535.", MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

BOOL CWebNetworkPage::OnInitDialog() {
    CPropSheetPage::OnInitDialog();
    CWinApp* pApp = AfxGetApp();
    const BOOL bEnabled = pApp && pApp->GetProfileInt("Settings", "Proxy Enabled", 0) != 0;
    ::CheckDlgButton(m_hWnd, IDC_USE_PROXY, bEnabled ? BST_CHECKED : BST_UNCHECKED);
    // Comes after the check box is set, since UpdateControls goes by the buttons' state and not by
    // members.
    UpdateControls();
    return TRUE;
}

void CWebNetworkPage::UpdateControls() {
    const BOOL bProxy = ::IsDlgButtonChecked(m_hWnd, IDC_USE_PROXY) == BST_CHECKED;
    ::SendDlgItemMessage(m_hWnd, IDC_PROXY_HOST, EM_SETREADONLY, !bProxy, 0);
    ::SendDlgItemMessage(m_hWnd, IDC_PROXY_PORT, EM_SETREADONLY, !bProxy, 0);
    const BOOL bURL = ::IsDlgButtonChecked(m_hWnd, IDC_START_URL) == BST_CHECKED;
    ::SendDlgItemMessage(m_hWnd, IDC_START_URL_TEXT, EM_SETREADONLY, !bURL, 0);
    if (CWnd* pButton = GetDlgItem(IDC_START_CURRENT_PAGE))
        pButton->EnableWindow(bURL);
}

BOOL CWebNetworkPage::OnKillActive() {
    // Leaving the page with values that do not check out would only meet them again at OK.
    return UpdateData(TRUE);
}

void CWebNetworkPage::OnUseProxy() {
    SetModified(TRUE);
    UpdateControls();
}

void CWebNetworkPage::OnStartingMethod(UINT) {
    UpdateControls();
    SetModified(TRUE);
}

void CWebNetworkPage::OnChanged() {
    SetModified(TRUE);
}

void CWebNetworkPage::OnCurrentPage() {
    SetModified(TRUE);
    COleBaseDoc* pDoc = m_pDoc;
    if (!pDoc) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            pDoc = dynamic_cast<COleBaseDoc*>(pFrame->GetActiveDocument());
    }
    if (!pDoc)
        return;
    CString strURL;
    pDoc->GetDocumentURL(strURL);
    if (!strURL.IsEmpty())
        ::SetDlgItemText(m_hWnd, IDC_START_URL_TEXT, strURL);
}

void CWebNetworkPage::OnApply() {
    CWinApp* pApp = AfxGetApp();
    if (pApp) {
        // The members hold what the last saving exchange stored; the proxy check box alone is read
        // from its control, so the window must still exist.
        pApp->WriteProfileString("Settings", "Proxy Server", m_strProxyServer);
        pApp->WriteProfileInt("Settings", "Proxy Port", static_cast<int>(m_nProxyPort));
        pApp->WriteProfileInt("Settings", "Proxy Enabled",
                              ::IsDlgButtonChecked(m_hWnd, IDC_USE_PROXY) == BST_CHECKED ? 1 : 0);
        pApp->WriteProfileInt("Settings", "Starting Method", m_nStartingMethod);
        pApp->WriteProfileString("Settings", "Starting URL", m_strStartingURL);
    }
    SetModified(FALSE);
    CPropSheetPage::OnApply();
}
