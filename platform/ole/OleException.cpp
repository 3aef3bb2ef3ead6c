// COleException: class record, description and status of caught exceptions.
#include "platform/ole/OleException.h"

// Carries an OLE status through C++ exceptions: AfxThrowOleException throws it, and Process turns
// a caught exception back into a status.
IMPLEMENT_DYNAMIC(COleException, CException)

HRESULT COleException::Process(const CException& e) {
    if (const auto* pOle = dynamic_cast<const COleException*>(&e))
        return pOle->m_sc;
    if (dynamic_cast<const CMemoryException*>(&e))
        return E_OUTOFMEMORY;
    return E_UNEXPECTED;
}

CString COleException::Describe() const {
    CString strText;
    // Eight hex digits with leading zeros: E_UNEXPECTED shows as 8000FFFF.
    strText.Format("An OLE operation failed with status %08X.", static_cast<unsigned>(m_sc));
    return strText;
}

void AfxThrowOleException(HRESULT sc) {
    throw COleException(sc);
}
