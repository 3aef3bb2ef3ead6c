// Content types of a retrieval: codes, descriptions, what each makes, and a stand-in element.
#pragma once

#include "WEB/PageElement.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// CWebObject::m_nTypeCode.
enum {
    CONTENTTYPE_UNKNOWN = 1,
    CONTENTTYPE_HTML = 2,
    CONTENTTYPE_TEXT = 3,
    CONTENTTYPE_GIF = 4,
    CONTENTTYPE_JPEG = 5,
    CONTENTTYPE_XBM = 6
};

// The media type of a Content-Type value: the text before the first ";", without surrounding white
// space, in lower case ("Text/HTML; charset=utf-8" gives "text/html").
CString GetMediaType(const CString& strContentType);

// The type code of a content type and the description the page properties show. A value that names no
// media type gives nRequestedKind (the retrieval's default: HTML for a page, GIF for an item).
int LookupContentTypeCode(const CString& strContentType, int nRequestedKind, CString& strDescription);

// What the dispatch does with a body, once the code is final.
enum ContentAction {
    CONTENT_HTML_PAGE,      // an HTML page element; the bitmap cache is emptied
    CONTENT_TEXT_PAGE,      // a plain-text page element; the bitmap cache is emptied
    CONTENT_GIF_IMAGE,      // an item's GIF image
    CONTENT_JPEG_IMAGE,     // an item's JPEG image
    CONTENT_XBM_IMAGE,      // an X bitmap, page or item
    CONTENT_UNKNOWN_OBJECT, // an item that cannot be shown: the unknown-object icon, nothing more is read
    CONTENT_DOWNLOAD        // a page that cannot be shown: saved to disk
};

// The action for a code: a page of a type it cannot show (GIF, JPEG, unknown) is downloaded; an item
// served as HTML, or of an unknown type, is an unknown object. bSaveToDisk makes every page a download.
ContentAction ChooseContentAction(int nCode, BOOL bPage, BOOL bSaveToDisk);

// The element for a kind whose own class does not exist yet (the HTML page, the image elements, the
// unknown-object icon). It reads nothing itself and keeps the body in its owner's buffer; it is complete
// once the owner's data is. An unknown object has a fixed size from the start, as its icon would; the
// others keep the size the page reserved for them.
class CStandInElement : public CPageElement {
public:
    enum { UNKNOWN_WIDTH = 32, UNKNOWN_HEIGHT = 32 };

    CStandInElement(CWebObject* pOwner, ContentAction nAction);

    ContentAction GetAction() const { return m_nAction; }
    int GetArrivals() const { return m_nArrivals; }

    void OnDataArrived() override;
    void OnDataComplete() override;
    int Advance(int* px, int* py) override;
    int GetBounds(CRect* pRect) override;
    BOOL IsSizePending() override;

private:
    CSize GetSize() const;

    ContentAction m_nAction;
    int m_nArrivals = 0; // calls of OnDataArrived
};
