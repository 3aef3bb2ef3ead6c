// COleException: an OLE failure carried as a class-library exception, with its status code.
#pragma once

#include "platform/classlib/Exception.h"

// The status a server gives when it will not run the verb it was asked for.
#define OLEOBJ_S_INVALIDVERB static_cast<HRESULT>(0x00040180L)

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(HRESULT sc = S_OK) : m_sc(sc) {}

    // The status code of a caught exception: an OLE exception's own, E_OUTOFMEMORY for a memory
    // exception, E_UNEXPECTED for any other.
    static HRESULT Process(const CException& e);

    HRESULT m_sc;

protected:
    CString Describe() const override;
};

[[noreturn]] void AfxThrowOleException(HRESULT sc);
