// CWebTransfersPage: page 145 "Transfers": the download folder and what happens around a download.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class CWebTransfersPage : public CPropSheetPage {
public:
    // Reads "General" (a missing number reads 0) and the program's "Confirm Filename" (1 when missing).
    CWebTransfersPage();
    ~CWebTransfersPage() override;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnApply() override;

    CString m_strDownloadPath;
    BOOL m_bAutoLaunch = FALSE;
    BOOL m_bShowHistory = FALSE;
    BOOL m_bMinimizeDialog = FALSE;
    BOOL m_bConfirmOverwrite = FALSE;
    BOOL m_bViewImages = FALSE;
    BOOL m_bConfirmFilename = TRUE;

protected:
    afx_msg void OnChanged();
    afx_msg void OnOptionClicked(UINT nID);
    // The folder browser; a folder chosen goes into the edit.
    afx_msg void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
