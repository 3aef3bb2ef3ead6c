// CGopherPlusPage: the "Gopher+" page of an item's Properties sheet: the item's attribute information,
// its administration block, its alternative views and its abstract, as the server describes them.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class CGopherPlusPage : public CPropSheetPage {
public:
    CGopherPlusPage();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Shows the texts as they stand (the attribute socket fills them while the sheet is open).
    void RefreshTexts();

    CString m_strInfo;
    CString m_strAdmin;
    CString m_strViews;
    CString m_strAbstract;

protected:
    afx_msg void OnPaint();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
