// CAboutDlg: the About box of the internet programs, from dialog 129 of the string module.
#pragma once

#include "platform/classlib/String.h"
#include "platform/commctrl/AnimateCtrl.h"
#include "platform/dialog/Dialog.h"

class CAboutDlg : public CDialog {
public:
    // nIconID: the program's icon; nAnimationID: the hidden animation, 0 for none. lpszTime and
    // lpszDate are the build's time ("hh:mm:ss") and date ("Mmm dd yyyy", the day padded with a blank).
    CAboutDlg(UINT nIconID, UINT nAnimationID, LPCTSTR lpszTime, LPCTSTR lpszDate);

    // -1 at once when the string module is not loaded: the box has no layout then.
    INT_PTR DoModal() override;
    // Centres the box and adds the hidden animation and the icon; the caption names the program.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The build number of a build date: the days of the year before it, counting February as 28 days,
    // less 24; never below 0. A month name it does not know counts as January.
    static long GetBuildNumber(LPCTSTR lpszDate);
    // "Build <number>.<hour> (<short local date of the build day>)".
    static CString FormatBuildLine(LPCTSTR lpszTime, LPCTSTR lpszDate);

protected:
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnAnimationStop();

    DECLARE_MESSAGE_MAP()

public:
    CStatic m_wndIcon;
    CAnimateCtrl m_wndAnimate;
    CString m_strTitle;
    CString m_strBuild;
    CString m_strNotice;
    CString m_strVersion;
    CString m_strMemory;
    CString m_strFree;
    HICON m_hIcon = nullptr; // shared; never destroyed
    UINT m_nIconID;
    UINT m_nAnimationID;

private:
    BOOL m_bStarting = FALSE; // the animation is being opened and started
};
