// CPropSheet: a modal property sheet of up to 20 pages over the system's property-sheet control.
#pragma once

#include "platform/commctrl/PropSheet.h"
#include "platform/types/WinTypes.h"

class CWnd;
class CPropSheetPage;

// The sheet's own header flag: show only an OK button, in Cancel's place.
#define PSH_OKONLY 0x00000010

class CPropSheet {
public:
    enum { MAXPAGES = 20 };

    // nIDCaption is a string id of the program's module. The parent is pParentWnd, else the
    // application's main window, else none.
    explicit CPropSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT nStartPage = 0);
    // Destroys the page handles that no sheet has shown (a shown sheet destroys its own).
    ~CPropSheet();
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;

    // FALSE for a null page, a full sheet or a page the system would not create.
    BOOL AddPage(CPropSheetPage* pPage);
    // FALSE for a null handle or a full sheet.
    BOOL AddPageHandle(HPROPSHEETPAGE hPage);
    // Shows the sheet modally: 1 for OK or Finish, 0 for Cancel, -1 when it could not be shown.
    INT_PTR DoModal();

    // With PSH_OKONLY: moves OK into Cancel's place and hides Cancel. Returns 1.
    static int SheetCallback(HWND hWnd, UINT uMsg, LPARAM lParam);

    PROPSHEETHEADER m_psh;
    HWND m_hSheet = nullptr; // the running sheet's window, from the first notification a page gets
    HPROPSHEETPAGE m_pages[MAXPAGES];
};
