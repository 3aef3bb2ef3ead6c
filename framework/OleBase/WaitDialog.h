// CWaitDialog: the box that shows while a document is saved into the incoming folder.
#pragma once

#include "platform/classlib/String.h"
#include "platform/dialog/Dialog.h"

#define IDD_SUITE_WAIT 130       // the wait box's template in the string module
#define IDC_SUITE_WAIT_TEXT 1000 // its text: a format whose one argument is the document's title

class CWaitDialog : public CDialog {
public:
    // Creates the modeless box at once, from template 130 of the string module, with the main window as
    // parent. Without the template there is no box; the save goes on all the same.
    explicit CWaitDialog(const CString& strTitle);
    // Destroys the box.
    ~CWaitDialog() override;

    // Reads the format (up to 79 characters), puts the title in its place and centres the box.
    BOOL OnInitDialog() override;

    // The format with its first "%s" replaced by the title and "%%" read as "%"; the title is taken as
    // it is, however long, and nothing in it is read as a format.
    static CString FormatText(const CString& strFormat, const CString& strTitle);

    CString m_strTitle;
};
