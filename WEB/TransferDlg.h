// CTransferDlg: the modeless progress dialog of a download to disk.
#pragma once

#include "framework/HelpDialog/HelpDialog.h"
#include "platform/classlib/String.h"
#include "platform/kernel/Module.h"

class CWebObject;

#define IDD_TRANSFER 140
#define IDR_TRANSFER_AVI 141
#define IDC_TRANSFER_PROGRESS 1037
#define IDC_TRANSFER_FILE 1038
#define IDC_TRANSFER_FOLDER 1039
#define IDC_TRANSFER_ANIMATE 1040

// Dialog 140, for the program's resource table.
const ORV_DLGTEMPLATE& GetTransferDlgTemplate();

class CTransferDlg : public CHelpDialog {
public:
    // Creates and shows the dialog on top of the others, captioned strCaption, showing strPath;
    // minimized when "MinimizeTransferDialog" is set. pOwner is not owned.
    CTransferDlg(CWebObject* pOwner, const CString& strCaption, const CString& strPath, CWnd* pParent);
    ~CTransferDlg() override;

    BOOL OnInitDialog() override;

    void SetRange(int nRange);
    void SetPos(int nPos);
    // The file name in upper case and "To '<folder>'"; an empty path empties both labels.
    void SetFileName(const CString& strPath);

    int GetPos() const { return m_nPos; }
    int GetRange() const { return m_nRange; }
    CWebObject* GetOwner() const { return m_pOwner; }

    // The two label texts for a path.
    static CString GetFileLabel(const CString& strPath);
    static CString GetFolderLabel(const CString& strPath);

protected:
    // Both end the download as cancelled through the owner, which deletes this dialog.
    void OnCancel() override;
    afx_msg void OnClose();
    void EndOwnersDownload();

    CWebObject* m_pOwner; // not owned; null once the download was ended from here
    int m_nPos = 0;
    int m_nRange = 0;
    CWnd m_progress; // the controls, when the platform made them
    CWnd m_animate;

    DECLARE_MESSAGE_MAP()
};
