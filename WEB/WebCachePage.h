// CWebCachePage: the "Cache" page of the browser's options: what is cached, when it is cleared, how much
// of the drive it may take, and Clear Now.
#pragma once

#include "framework/PropSht/PropSheetPage.h"

class CWebCache;

class CWebCachePage : public CPropSheetPage {
public:
    enum {
        IDD = 137,
        IDC_MODE_NONE = 1004,
        IDC_MODE_TEXT = 1005,
        IDC_MODE_ALL = 1006,
        IDC_EXPIRY_NEVER = 1008,
        IDC_EXPIRY_AFTER = 1009,
        IDC_EXPIRY_SESSION = 1010,
        IDC_DAYS = 1011,
        IDC_SIZE = 1013,
        IDC_CLEAR_NOW = 1015,
        IDC_DAYS_SPIN = 1018,
        IDC_SIZE_LABEL = 1019
    };

    // pCache (not owned): the document's cache, which Clear Now empties and OK makes read its settings.
    explicit CWebCachePage(CWebCache* pCache);

    BOOL OnInitDialog() override;
    void OnApply() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    static HINSTANCE GetResourceHandle();

    int m_nDays;
    int m_nMode;
    int m_nExpiry;
    int m_nSize;

protected:
    afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    void UpdateSizeLabel();
    void EnableDays(BOOL bEnable);
    void OnClearNow();

    CWebCache* m_pCache;

    DECLARE_MESSAGE_MAP()
};
