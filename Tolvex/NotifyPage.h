// CNotifyPage: the "Notification" page of the Options sheet: how the suite tells the user that
// transfers are complete, kept in the suite's "General" values.
#pragma once

#include "framework/PropSht/PropSheetPage.h"

class CNotifyPage : public CPropSheetPage {
public:
    CNotifyPage();

    void DoDataExchange(CDataExchange* pDX) override;
    // Writes all four values to "General", changed or not, and marks the page unchanged.
    void OnApply() override;

    // The owner presets these before the sheet runs.
    BOOL m_bFlashIcon = FALSE;
    BOOL m_bRestoreApp = FALSE;
    BOOL m_bPlaySound = FALSE;
    int m_nNotifyChoice = -1; // 0 after each transfer, 1 when all are complete, -1 none chosen

protected:
    afx_msg void OnButtonClicked();

    DECLARE_MESSAGE_MAP()
};
