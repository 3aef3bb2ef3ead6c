// CSelectViewDlg: the "Select View Type" list of a Gopher+ item's views. The owner stores its views in
// reverse, since the list shows the array from its last entry to its first: list positions and the
// owner's own view indices then agree.
#pragma once

#include "Tolvex/GopherDialog.h"

class CSelectViewDlg : public CGopherDialog {
public:
    CSelectViewDlg();

    // Fills the array from the views in reverse, sets the count and clears the choice.
    void SetViews(const CStringArray& views);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CString m_strSelected;
    CStringArray m_viewArray;
    int m_nViews = 0;
    int m_nChosen = -1; // the list position chosen; -1 when the dialog was closed another way

protected:
    afx_msg void OnChoose();

    DECLARE_MESSAGE_MAP()
};
