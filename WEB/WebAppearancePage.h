// CWebAppearancePage: the browser's Appearance page: the faces, the size and the colours pages are
// shown with, and a preview of them.
#pragma once

#include "framework/appearance/AppearancePage.h"

class CWebAppearancePage : public CAppearancePage {
public:
    CWebAppearancePage();
    ~CWebAppearancePage() override;

    // The items from "Settings" with their defaults, then the base page's set-up.
    BOOL OnInitDialog() override;
    // Writes "Settings", then the page on display reads them again and is drawn anew.
    void OnApply() override;
    void DrawPreview(CDC* pDC) override;
    // The two text items share one size and one colour.
    void OnFontSizeChanged(int nItem) override;
    void OnColourChanged(int nItem) override;

    int m_nStandardItem = -1;
    int m_nAnchorItem = -1;
    int m_nFixedItem = -1;
    int m_nBackgroundItem = -1;
    BOOL m_bRectsPending = TRUE; // until the first preview has fixed where the items are
};
