// CWizardPage: a wizard page with a bitmap panel, the "Don't show this wizard again" box and page jumps.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/dialog/DialogControls.h"
#include "platform/gdi/WinGdi.h"

class CWizardSheet;

// The check box that ends the wizard for good, and the profile value it stands for.
#define IDC_WIZARD_DONTSHOW 666
#define WIZARD_SECTION "Settings"
#define WIZARD_ENTRY "Wizard"

class CWizardPage : public CPropSheetPage {
public:
    // The bitmap nIDBitmap and the template come from hInstance, or the program's module when null.
    CWizardPage(UINT nIDBitmap, COLORREF bkColour, UINT nIDTemplate, HINSTANCE hInstance = nullptr);
    ~CWizardPage() override;

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    virtual BOOL OnWizardNext();
    virtual BOOL OnWizardBack();
    virtual BOOL OnWizardFinish();

    // The page that Next jumps to; takes effect when called from OnWizardNext.
    void SetNextPage(UINT nIDTemplate) { m_nNextPage = nIDTemplate; }

    // The panel's size in pixels: 80 by 140 dialog units of the wizard font.
    int m_nPanelWidth = 0;
    int m_nPanelHeight = 0;
    int m_nBaseX = 0;
    int m_nBaseY = 0;
    CButton m_checkDontShow;
    COLORREF m_bkColour;
    UINT m_nTemplateID;
    UINT m_nBackPage = 0;        // where Back goes; 0 for the page before
    UINT m_nNextPage = 0;        // where Next jumps; 0 for the page after
    HBITMAP m_hBitmap = nullptr; // owned; null when the resource does not exist
    BOOL m_bShowCheckBox = TRUE;
    BOOL m_bFirstPage = FALSE;
    BOOL m_bLastPage = FALSE;

protected:
    CWizardSheet* GetWizardSheet() const;
    // Writes "Settings"/"Wizard" from the check box when it is shown.
    void SaveWizardSetting();

    // The bitmap panel at the page's top left.
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()
};
