// Dialog templates shared by the dialog tests, registered once per process.
#pragma once

#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"

#include <QTimer>

// Describes the test dialogs as constant tables and registers them, so that tests can create
// dialogs by number. Item arrays feed the templates, and the templates feed two resource tables,
// linked by pointers. IDD_SHARED stands in both tables with different captions, which shows where
// a lookup went. DialogTestModule() must be called before a dialog is made from these tables;
// ArmDialogWatchdog() is separate and ends a dialog that stays open too long.
enum : UINT {
    IDD_FORM = 100,
    IDD_PAGE = 101,
    IDD_SHARED = 300,
    IDC_NAME = 1001,
    IDC_CHECK = 1002,
    IDC_RADIO1 = 1003,
    IDC_RADIO2 = 1004,
    IDC_RADIO3 = 1005,
    IDC_MANUAL = 1006,
    IDC_LIST = 1007,
    IDC_COMBO = 1008,
    IDC_LABEL = 1009,
    IDC_COUNT = 1010,
    IDC_NOTES = 1011,
    IDC_GROUP = 1012,
    IDC_PORT = 1013,
    IDC_LATE_RADIO = 1014,
};

// The order carries meaning: the first item with WS_TABSTOP is IDC_NAME, which gets the default
// focus, and a radio group runs from one WS_GROUP to the next. So the three radios end at the list
// box, and IDC_LATE_RADIO is a group of its own.
inline const ORV_DLGITEM kFormItems[] = {
    {"STATIC", "&Name:", IDC_LABEL, SS_LEFT | WS_VISIBLE, 0, 7, 9, 40, 8},
    {"EDIT", "", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 7, 100, 14},
    {"BUTTON", "Check", IDC_CHECK, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 25, 60, 10},
    {"BUTTON", "Manual", IDC_MANUAL, BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 80, 25, 60, 10},
    {"BUTTON", "One", IDC_RADIO1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7, 40, 40, 10},
    {"BUTTON", "Two", IDC_RADIO2, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 50, 40, 40, 10},
    {"BUTTON", "Three", IDC_RADIO3, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 93, 40, 40, 10},
    {"LISTBOX", "", IDC_LIST, LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7,
     55, 80, 40},
    {"COMBOBOX", "", IDC_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 95, 55, 80, 60},
    {"EDIT", "", IDC_COUNT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 100, 40, 14},
    {"EDIT", "", IDC_PORT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 100, 40, 14},
    {"EDIT", "", IDC_NOTES, ES_MULTILINE | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 95, 100, 80, 30},
    {"BUTTON", "Late", IDC_LATE_RADIO, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 7, 118, 40, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 70, 135, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 125, 135, 50, 14},
};

// The check box lies within the group box, spanning 10 to 70 across and 16 to 26 down, so clicks
// have to get past the box to reach it. IDC_CHECK may repeat here because ids are looked up within
// one dialog.
inline const ORV_DLGITEM kPageItems[] = {
    {"BUTTON", "Group", IDC_GROUP, BS_GROUPBOX | WS_VISIBLE, 0, 4, 4, 100, 40},
    {"BUTTON", "Inside", IDC_CHECK, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 10, 16, 60, 10},
};

inline const ORV_DLGITEM kSharedItems[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 50, 14},
};

// IDD_PAGE is a visible child and needs a parent. The other two lack WS_VISIBLE, so a modeless one
// stays hidden until it is shown.
inline const ORV_DLGTEMPLATE kOwnDialogs[] = {
    {IDD_FORM, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 20, 20, 190, 160, "Form",
     "MS Sans Serif", 8, kFormItems, static_cast<int>(std::size(kFormItems))},
    {IDD_PAGE, WS_CHILD | WS_VISIBLE, 0, 5, 5, 120, 60, "", "MS Sans Serif", 8, kPageItems,
     static_cast<int>(std::size(kPageItems))},
    {IDD_SHARED, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 40, "Own", "MS Sans Serif", 8, kSharedItems, 1},
};

// Has the items and size of the program's IDD_SHARED; the caption and the larger font are what
// tests can tell apart.
inline const ORV_DLGTEMPLATE kOtherDialogs[] = {
    {IDD_SHARED, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 40, "Other", "Arial", 10, kSharedItems, 1},
};

inline const ORV_RESOURCE_TABLE kOwnTable = {nullptr, 0, kOwnDialogs,
                                             static_cast<int>(std::size(kOwnDialogs))};
inline const ORV_RESOURCE_TABLE kOtherTable = {nullptr, 0, kOtherDialogs, 1};

// The program's own tables hold kOwnTable; the returned module holds only kOtherTable. Both are
// registered once, the program's first, so that the program's handle finds "Own" for IDD_SHARED.
inline HMODULE DialogTestModule() {
    // Function statics are initialised once, on the first call, and in the order written, so
    // swapping these two lines would swap the registration order.
    static HMODULE s_hOwn = AfxRegisterResourceTable(&kOwnTable);
    static HMODULE s_hOther = AfxRegisterResourceTable(&kOtherTable);
    (void)s_hOwn;
    return s_hOther;
}

// Ends the dialog with -99 should the test's own way of closing it never come, so no test hangs.
inline void ArmDialogWatchdog(HWND hDlg, int nMs = 5000) {
    // The timer is not tied to the dialog and may fire long after it has closed, hence the copied
    // handle and the check that it still names a window.
    QTimer::singleShot(nMs, [hDlg] {
        if (IsWindow(hDlg))
            EndDialog(hDlg, -99);
    });
}
