// MOCompl: the tool-bar library's options page, where the user shows or hides each bar of a frame.
#pragma once

#include "framework/PropSht/PropSheetPage.h"

class CToolBarArray;

class MOCompl : public CPropSheetPage {
public:
    // The page lists the bars of pToolBars (not owned; null lists none). The array must outlive the page.
    explicit MOCompl(CToolBarArray* pToolBars);

    enum {
        IDD = 30600,          // the page's dialog template, in the page's own resource table
        IDC_FIRSTBAR = 30601, // the check box of bar 0; bar n has IDC_FIRSTBAR + n
        MAXBARS = 8,          // bars beyond these are not listed and keep their state
    };

    // The resource table that holds the page's template, registered on first use.
    static HINSTANCE GetResourceHandle();

    // Ticks the box of every shown bar and hides the boxes that name no bar.
    BOOL OnInitDialog() override;
    // Shows the ticked bars and hides the others (OK and Apply).
    void OnApply() override;
    // A click on a box marks the page changed.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The number of bars the page lists.
    int GetListedCount() const;
    // The label of a bar's box: its title without mnemonic marks or a trailing colon.
    static CString BarLabel(LPCSTR lpszTitle);

private:
    CToolBarArray* m_pToolBars; // not owned
};
