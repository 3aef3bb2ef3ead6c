// CWebDoc: what the document hands to parts of the browser that are not built yet. Each says so in a
// message box; the part that comes replaces its function here.
#include "WEB/WebDoc.h"

#include "platform/user/MessageBox.h"

namespace {

void NotAvailable(const CString& strWhat) {
    AfxMessageBox(strWhat + " is not available yet.", MB_OK | MB_ICONINFORMATION);
}

} // namespace

void CWebDoc::ShowPageSource() {
    NotAvailable("Page Source");
}
