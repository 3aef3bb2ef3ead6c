// CTransfersPage: the "Transfers" page of the Options sheet: the download folder and what happens
// around a transfer, kept in the suite's "General" values and the program's "ConfirmFileSave".
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class CTransfersPage : public CPropSheetPage {
public:
    CTransfersPage();

    void DoDataExchange(CDataExchange* pDX) override;
    // Writes every value, changed or not, and marks the page unchanged.
    void OnApply() override;

    // The owner presets these before the sheet runs.
    CString m_strDownloadPath;
    BOOL m_bConfirmOverwrite = FALSE;
    BOOL m_bViewImages = FALSE;
    BOOL m_bLaunchDownloads = FALSE;
    BOOL m_bShowHistory = FALSE;
    BOOL m_bMinimizeDialog = FALSE;
    BOOL m_bConfirmFileName = FALSE;

protected:
    afx_msg void OnChanged();
    // The folder browser; a folder chosen becomes the path.
    afx_msg void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
