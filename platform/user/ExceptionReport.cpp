// CException::ReportError: the class library tells the user of a failure through its message box.
#include "platform/classlib/Exception.h"

#include "platform/classlib/StdIds.h"
#include "platform/user/MessageBox.h"

int CException::ReportError(UINT nType, UINT nMessageID) const {
    char szText[1024];
    if (GetErrorMessage(szText, sizeof(szText)))
        return AfxMessageBox(szText, nType);
    const CString strText = AfxLoadStdString(nMessageID != 0 ? nMessageID : AFX_IDP_INTERNAL_FAILURE);
    return AfxMessageBox(strText.IsEmpty() ? AfxLoadStdString(AFX_IDP_INTERNAL_FAILURE) : strText, nType);
}
