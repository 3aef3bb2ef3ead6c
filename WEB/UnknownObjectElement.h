// CUnknownObjectElement: an embedded item of a type the browser does not show, drawn as the large icon
// of its file type in a 31 by 31 square.
#pragma once

#include "WEB/PageElement.h"

class CUnknownObjectElement : public CPageElement {
public:
    explicit CUnknownObjectElement(CWebObject* pOwner);
    ~CUnknownObjectElement() override;

    BOOL Draw(CDC* pDC) override;
    int Advance(int* px, int* py) override;
    int GetBounds(CRect* pRect) override;
    BOOL IsSizePending() override;

    HICON GetIcon() const { return m_hIcon; }

private:
    CRect m_rect;
    HICON m_hIcon = nullptr; // owned
};
