// CRetrievalDlg: the modeless "File Retrieval" dialog of one transfer: an animation, the bytes received,
// the status and Cancel.
#pragma once

#include "framework/HelpDialog/HelpDialog.h"
#include "platform/commctrl/AnimateCtrl.h"

class CTransferSocket;

class CRetrievalDlg : public CHelpDialog {
public:
    CRetrievalDlg();
    ~CRetrievalDlg() override;

    // The modeless dialog with the caption; FALSE when it could not be made.
    BOOL CreateFor(CTransferSocket* pOwner, const CString& strCaption);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The user's cancel: the dialog goes and the owner's transfer is aborted.
    void OnCancel() override;
    // Stops and closes the animation (the transfer is over).
    void StopAnimation();
    void PlayAnimation();

    CTransferSocket* m_pOwner = nullptr; // not owned: the transfer owns this dialog
    CAnimateCtrl m_animate;
    BOOL m_bCancelled = FALSE;
};
