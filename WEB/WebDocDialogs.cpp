// CWebDoc: the dialogs and windows of the document's commands: New Page and the Web Wizard, Page
// Properties, the page-source window and the Web Options sheet.
#include "WEB/WebDoc.h"

#include "WEB/NewPageDlg.h"
#include "WEB/PagePropertiesPage.h"
#include "WEB/SourceWindow.h"
#include "WEB/Url.h"
#include "WEB/WebAppearancePage.h"
#include "WEB/WebCachePage.h"
#include "WEB/WebNetworkPage.h"
#include "WEB/WebNotifyPage.h"
#include "WEB/WebTransfersPage.h"
#include "WEB/WizardFinishPage.h"
#include "WEB/WizardTopicPage.h"
#include "WEB/WizardUrlPage.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/PropSht/MOCompl.h"
#include "framework/PropSht/PropSheet.h"
#include "framework/PropSht/WizardSheet.h"
#include "platform/docview/WinApp.h"

namespace {

CWnd* MainWindow() {
    return AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
}

} // namespace

CString CWebDoc::ShowNewPageDialog(CWnd* pOwner) {
    CNewPageDlg dlg(pOwner);
    const INT_PTR nResult = dlg.DoModal();
    if (nResult == IDOK)
        return dlg.m_strURL;
    if (nResult != IDC_NEW_PAGE_WIZARD)
        return CString();
    CWizardSheet sheet(MainWindow());
    CWizardUrlPage urlPage;
    CWizardTopicPage topicPage;
    CWizardFinishPage finishPage;
    sheet.AddPage(&urlPage);
    sheet.AddPage(&topicPage);
    sheet.AddPage(&finishPage);
    if (sheet.DoModal() != 1)
        return CString();
    return urlPage.m_strURL;
}

void CWebDoc::ShowProperties() {
    CString strTitle, strURL, strType;
    if (m_strPopupURL.IsEmpty()) {
        if (!m_pCurrent)
            return;
        strTitle = m_pCurrent->GetTitle();
        CUrl* pUrl = m_pCurrent->GetUrl();
        strURL = pUrl && pUrl->GetText() ? pUrl->GetText() : "";
        strType = m_pCurrent->m_strTypeDescription;
    } else {
        strTitle = m_strPopupTitle;
        strURL = m_strPopupURL;
        strType = m_strPopupType;
    }
    CPropSheet sheet(IDS_PROPERTIES, MainWindow(), 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_OKONLY;
    CPagePropertiesPage page(strTitle, strURL, strType);
    sheet.AddPage(&page);
    sheet.DoModal();
}

void CWebDoc::ShowPageSource() {
    if (!m_pCurrent)
        return;
    // The window deletes itself when it is destroyed, a frame that failed to open included; the document
    // keeps no pointer to it.
    auto* pWindow = new SourceWindow;
    pWindow->OpenSource(m_pCurrent.get());
}

void CWebDoc::ShowOptions() {
    // The sheet opens on its first page, Appearance.
    CWebAppearancePage appearancePage;
    CWebNetworkPage networkPage(this);
    CWebTransfersPage transfersPage;
    CWebNotifyPage notifyPage;
    CWebCachePage cachePage(&m_cache);
    MOCompl toolBarPage(GetToolBarArray());
    CPropSheet sheet(IDS_WEB_OPTIONS, MainWindow(), 0);
    sheet.AddPage(&appearancePage);
    sheet.AddPage(&networkPage);
    sheet.AddPage(&transfersPage);
    sheet.AddPage(&notifyPage);
    sheet.AddPage(&cachePage);
    sheet.AddPage(&toolBarPage);
    sheet.DoModal();
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    m_strDownloadPath = general.ReadString(CString("DownloadPath"));
}
