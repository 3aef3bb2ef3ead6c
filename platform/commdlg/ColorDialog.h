// The common colour dialog: ChooseColor and the class library's CColorDialog, with 16 custom colours.
#pragma once

#include "platform/user/Wnd.h"

// CHOOSECOLOR flags.
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     // in: the starting colour with CC_RGBINIT; out: the colour chosen
    COLORREF* lpCustColors; // 16 custom colours, edited in place
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLOR* LPCHOOSECOLOR;

// TRUE when the user chose a colour (rgbResult), FALSE for Cancel. The custom colours the user defined
// are kept in lpCustColors either way, as the system's dialog keeps them. While a CCommonDialogRecorder
// is active the dialog is only recorded and answered as scripted; an unattended run logs "ChooseColor"
// and cancels it.
BOOL ChooseColor(LPCHOOSECOLOR lpcc);

class CColorDialog : public CWnd {
    DECLARE_DYNAMIC(CColorDialog)

public:
    // The starting colour (CC_RGBINIT is added), the flags and the owner (null: the main window). The
    // custom colours are the class's shared ones until m_cc.lpCustColors is pointed elsewhere.
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLOR m_cc;
    static COLORREF c_CustColors[16];

private:
    CWnd* m_pParentWnd; // not owned
};
