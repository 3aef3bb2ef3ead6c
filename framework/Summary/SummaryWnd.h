// CSummaryWnd: the "Transfer Summary" window, a free-floating frame owned by the main window that lists
// the files the transfers wrote and lets the user open, delete and rename them.
#pragma once

#include "framework/About/LocaleInfo.h"
#include "framework/FileIcons/FileIconCache.h"
#include "framework/Summary/SummaryList.h"
#include "platform/docview/FrameWnd.h"

// The pop-up menu's commands.
#define ID_SUMMARY_OPEN 40000
#define ID_SUMMARY_DELETE 40001
#define ID_SUMMARY_RENAME 40002

// The profile section of the window's place and size.
#define SUMMARY_SECTION "SummaryWindow"

// A row's "Name" and "In Folder" texts: the folder is the path before its last backslash, else up to and
// including its last colon, else empty; the name is the rest without its extension.
void SplitSummaryPath(const CString& strPath, CString& strFolder, CString& strName);

class CSummaryWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CSummaryWnd)

public:
    // Registers the window class; the window itself is made by CreateSummary.
    CSummaryWnd();
    // Clears the summary pointer of the main window's active document when it names this window.
    ~CSummaryWnd() override;

    // Creates the window where it was last closed, relative to the main window, kept on the desktop.
    // On FALSE the object is gone too: a frame deletes itself once its window has failed.
    BOOL CreateSummary();
    // Lists a file that exists (a heap copy of the path rides as the row's data); restores this window
    // when it is minimised and the main window is not.
    void AddTransfer(CString strPath);
    // Takes the locale afresh, rewrites sizes and times, and drops rows whose file has gone.
    void RefreshRows();

    CString m_strClass;
    CSummaryList m_list;
    CFileIconCache m_icons;
    CLocaleInfo m_locale;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnWinIniChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListOpen(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnOpen();
    afx_msg void OnDelete();
    afx_msg void OnRename();

    DECLARE_MESSAGE_MAP()

private:
    // The row's size and creation-time texts; FALSE when the file cannot be read.
    BOOL FileTexts(LPCTSTR lpszPath, CString& strSize, CString& strCreated);
};
