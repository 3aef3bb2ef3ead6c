// CWebDoc: the web browser's document. A shell for now, which the browser's page document grows into.
#pragma once

#include "platform/ole/OleServerDoc.h"

class CWebDoc : public COleServerDoc {
    DECLARE_DYNCREATE(CWebDoc)

public:
    CWebDoc();
    ~CWebDoc() override;

protected:
    COleServerItem* OnGetEmbeddedItem() override;
};
