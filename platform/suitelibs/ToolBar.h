// CToolBar: the tool-bar library's bar of command buttons, the base of the combo and animated bars.
#pragma once

#include "platform/docview/ControlBar.h"

#include <vector>

class QAction;
class QObject;
class QToolBar;

// The window class of tool bars (a QToolBar).
#define ORV_TOOLBAR_CLASS "OrvToolBar"

class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;

    // Creates the bar, hidden until shown, docked at the top of pDockFrame. Buttons send WM_COMMAND with
    // their command id to pOwnerFrame (pDockFrame when null).
    BOOL Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszTitle, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);

    // The images: the bitmap resource of all buttons and its command ids in image order. A Qt resource
    // ":/bitmaps/<id>.png" holding square images side by side is used when the program has one;
    // otherwise each command gets a generated picture.
    void SetImageTable(UINT nBitmapID, const UINT* pIDs, int nIDs);

    // Replaces the buttons; id 0 is a separator. Returns FALSE when the bar has no window.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // Removes the buttons from nFirst on; the address book calls it with 0 before it adds its own.
    void ResetButtons(int nFirst);
    // Appends a button with the icon (a generated picture when null), the command and the text
    // "label\ntool tip[\n...]"; command 0 appends a separator. Bars with added buttons are rebuilt by
    // their program at each start, so their buttons are not part of the saved state.
    BOOL AddButton(HICON hIcon, UINT nID, LPCSTR lpszText);
    BOOL DeleteButton(int nIndex);

    // Buttons and separators, in order.
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    // The index of the button of the command, -1 when none.
    int CommandToIndex(UINT nIDFind) const;
    // The button's tool tip: its own text, else the part after "\n" of the command's string resource.
    CString GetButtonTip(int nIndex) const;
    BOOL IsButtonEnabled(int nIndex) const;
    int GetButtonCheck(int nIndex) const;
    BOOL HasAddedButtons() const { return m_bAddedButtons; }
    // The button's action, for the platform and tests.
    QAction* GetButtonAction(int nIndex) const;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    // The bar's widget as a QToolBar, for the derived bars' own widgets.
    QToolBar* GetToolBarWidget() const;

private:
    struct Button {
        UINT nID = 0;
        QAction* pAction = nullptr; // owned by the bar's widget
        CString strTip;             // from AddButton; empty takes the string resource
    };
    void AppendButton(UINT nID, HICON hIcon, const CString& strLabel, const CString& strTip);

    std::vector<Button> m_buttons;
    UINT m_nBitmapID = 0;
    std::vector<UINT> m_imageIDs;
    BOOL m_bAddedButtons = FALSE;
    QObject* m_pToolTipFilter = nullptr; // owned by the bar's widget
};

// The tool tip of a command from the program's string resource: the text after the first "\n".
CString AfxCommandToolTip(UINT nID);
