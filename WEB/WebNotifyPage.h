// CWebNotifyPage: page 146 "Notification": how the suite tells the user that transfers are complete.
#pragma once

#include "framework/PropSht/PropSheetPage.h"

class CWebNotifyPage : public CPropSheetPage {
public:
    // Reads the values of "General"; a missing value reads 0.
    CWebNotifyPage();
    ~CWebNotifyPage() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Writes the four values to "General".
    void OnApply() override;

    int m_nGroupNotify = -1; // 0 after each transfer, 1 when all are complete
    BOOL m_bNotifyFlash = FALSE;
    BOOL m_bNotifySound = FALSE;
    BOOL m_bNotifyRestore = FALSE;

protected:
    afx_msg void OnChanged(UINT nID);

    DECLARE_MESSAGE_MAP()
};
