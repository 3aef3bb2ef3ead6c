// CWebDoc: the web browser's document.
#include "WEB/WebDoc.h"

IMPLEMENT_DYNCREATE(CWebDoc, COleServerDoc)

CWebDoc::CWebDoc() {
    EnableCompoundFile();
}

CWebDoc::~CWebDoc() = default;

COleServerItem* CWebDoc::OnGetEmbeddedItem() {
    return new COleServerItem(this, TRUE);
}
