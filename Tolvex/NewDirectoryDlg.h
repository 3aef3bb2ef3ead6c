// CNewDirectoryDlg: the "New Directory" dialog: a gopher location by its parts or as one URL, the two
// kept in step while the user types, and the profile's list of the URLs used before.
#pragma once

#include "Tolvex/GopherDialog.h"

// The entries of the type list and the type character each writes into the URL.
enum {
    NEWDIR_TYPE_DIRECTORY = 0,
    NEWDIR_TYPE_TEXT,
    NEWDIR_TYPE_BINARY,
    NEWDIR_TYPE_SEARCH,
    NEWDIR_TYPE_UNKNOWN
};
extern const char* const g_newDirectoryTypes[5];
char NewDirectoryTypeChar(int nIndex);
// The list entry of a URL's type character.
int NewDirectoryTypeIndex(char chType);

// The URL of the entry that an empty history list starts with.
#define GOPHER_BUILTIN_SITE "<gopher://gopher.floodgap.com:70/1>"

class CNewDirectoryDlg : public CGopherDialog {
public:
    explicit CNewDirectoryDlg(CWnd* pParent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    // Members to URL, shown in the URL box.
    void BuildGopherUrl();
    // URL to members, written into the fields.
    void ParseGopherUrl(const CString& strSource);
    // The checks of OK on the members; the message and the control to take the focus, or empty.
    static CString CheckFields(const CString& strHost, const CString& strPort, int nTypeIndex,
                               CString& strCaption, UINT& nFocusID);

    CString m_strHost;
    CString m_strPath;
    CString m_strPort;
    int m_nTypeIndex = 0;
    CString m_strUrl;
    CString m_strSearch;
    BOOL m_bSync = TRUE;

protected:
    afx_msg void OnFieldChanged();
    afx_msg void OnTypeChanged();
    afx_msg void OnUrlSelected();
    afx_msg void OnUrlTyped();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

    DECLARE_MESSAGE_MAP()

private:
    void UpdateSearchReadOnly();
};
