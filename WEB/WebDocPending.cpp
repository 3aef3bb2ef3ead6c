// CWebDoc: what the document hands to parts of the browser that are not built yet. Each says so in a
// message box; the part that comes replaces its function here.
#include "WEB/WebDoc.h"

#include "WEB/WebCachePage.h"
#include "WEB/res/WebResources.h"
#include "framework/PropSht/PropSheet.h"
#include "platform/user/MessageBox.h"

namespace {

void NotAvailable(const CString& strWhat) {
    AfxMessageBox(strWhat + " is not available yet.", MB_OK | MB_ICONINFORMATION);
}

} // namespace

CString CWebDoc::ShowNewPageDialog(CWnd* /*pOwner*/) {
    NotAvailable("The New Page dialog");
    return CString();
}

void CWebDoc::ShowOptions() {
    // The sheet holds the Cache page alone until the other pages come.
    CPropSheet sheet(IDS_WEB_OPTIONS);
    CWebCachePage cachePage(&m_cache);
    sheet.AddPage(&cachePage);
    sheet.DoModal();
}

void CWebDoc::ShowPageSource() {
    NotAvailable("Page Source");
}

void CWebDoc::ShowProperties() {
    NotAvailable("Page Properties");
}
