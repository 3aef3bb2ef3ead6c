// The gopher client's resource table: its document strings, dialogs, menu and accelerators.
#include "Tolvex/res/TolvexResources.h"

#include "framework/OleBase/OleBaseApp.h"
#include "platform/classlib/StdIds.h"
#include "platform/dialog/WinDialog.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"

#include <iterator>

namespace {

// Styles of the templates, spelt out here so that the table depends on no control header.
constexpr DWORD kPopup = 0x80000000;
constexpr DWORD kChild = 0x40000000;
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kDisabled = 0x08000000;
// Contains the kBorder bit: 0x00C00000 is 0x00800000 | 0x00400000.
constexpr DWORD kCaption = 0x00C00000;
constexpr DWORD kBorder = 0x00800000;
constexpr DWORD kVScroll = 0x00200000;
constexpr DWORD kSysMenu = 0x00080000;
// The same bit as kGroup. On a window with a caption it adds the minimize box, on a control it
// starts a group, so the two names only tell which use is meant.
constexpr DWORD kMinimizeBox = 0x00020000;
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kGroup = 0x00020000;
// The low 16 bits of a style belong to the window class, so one number has several meanings:
// 0x0080 is the modal frame of a dialog but automatic scrolling in an edit box, and 0x0001 is the
// default push button or, for a list box, notification of its parent.
constexpr DWORD kModalFrame = 0x00000080;
constexpr DWORD kSetFont = 0x00000040;
constexpr DWORD kDefPushButton = 0x00000001;
constexpr DWORD kGroupBox = 0x00000007;
constexpr DWORD kComboDropDown = 0x0002;
constexpr DWORD kComboDropDownList = 0x0003;
constexpr DWORD kEditAutoHScroll = 0x0080;
constexpr DWORD kEditReadOnly = 0x0800;
constexpr DWORD kEditMultiLine = 0x0004;
constexpr DWORD kListNotify = 0x0001;
// An extended style. It goes into the field after the ordinary style and must not be or-ed into
// that one, where the same bit means something else.
constexpr DWORD kClientEdge = 0x00000200;

// Comes to 0x80C800C0. kVisible is left out, so a dialog created modeless stays hidden until code
// shows it; a modal one is shown by the system. kSetFont says that the template names a font, as
// the entries of g_dialogs do.
constexpr DWORD kDialog = kPopup | kCaption | kSysMenu | kModalFrame | kSetFont;
constexpr DWORD kLabel = kChild | kVisible;
// Comes to 0x50810080. The sunken edge is not part of it; an item adds kClientEdge in its own
// field.
constexpr DWORD kEdit = kChild | kVisible | kTabStop | kBorder | kEditAutoHScroll;
constexpr DWORD kButton = kChild | kVisible | kTabStop;
constexpr DWORD kFrame = kChild | kVisible | kGroupBox;
// The automatic kind flips its own mark on a click, so a page's click handler need not set the
// check state.
constexpr DWORD kCheck = kChild | kVisible | kTabStop | 0x0003; // an automatic check box
constexpr DWORD kRadio = kChild | kVisible | 0x0009;            // an automatic radio button
// Turning on an automatic radio button clears the others of its group, and a group runs from one
// kGroup control up to the next. Only the first button has the tab stop; the arrow keys move
// within the group.
constexpr DWORD kFirstRadio = kRadio | kGroup | kTabStop;       // the first of its group
constexpr UINT kNoHelp = 0xFFFF;                                // a label no help names

// Fields are split at "\n" and known by position alone. The two line feeds after the window title
// keep the empty document name; with one of them gone, "Directory" would move up into its place.
// In the ID_VIEW_STOP text the part before "\n" is the status bar prompt and the part after it the
// tooltip.
const ORV_STRINGENTRY g_strings[] = {
    // Window title, document name, File New name, filter name, filter extension, file type id and
    // file type name.
    {IDR_GOPHERTYPE,
     "Brelmont Gopher\n\nDirectory\nGopher Directories (*.gop)\n.gop\nBrelmontGopher\nGopher Directory"},
    {IDS_PROPERTY_SHEET, "Gopher Property Sheet"},
    {ID_VIEW_STOP, "End current transfer\nStop"},
};

// Each item gives class, text, ID, style, extended style, then x, y, width and height in dialog
// units. The array order is also the tab order, so a new field belongs at its place in the
// sequence, not at the end. Labels sit 2 units below the top of their field to line up the text
// (17 against 15 for the name). The height of a combo box counts its dropped list, hence 80 for a
// one-line control.
const ORV_DLGITEM g_newDirectoryItems[] = {
    {"BUTTON", "Site", 1051, kFrame, 0, 7, 4, 246, 42},
    {"STATIC", "Name:", 1052, kLabel, 0, 14, 17, 30, 10},
    {"EDIT", "", IDC_EDIT_1000, kEdit | kGroup, kClientEdge, 48, 15, 196, 13},
    {"STATIC", "Port :", 1053, kLabel, 0, 14, 31, 30, 10},
    {"EDIT", "", IDC_EDIT_1002, kEdit, kClientEdge, 48, 29, 44, 13},
    {"STATIC", "(Default = 70)", 1054, kLabel, 0, 98, 31, 60, 10},
    {"BUTTON", "Directory", 1055, kFrame, 0, 7, 50, 246, 58},
    {"STATIC", "Type :", 1056, kLabel, 0, 14, 63, 30, 10},
    {"COMBOBOX", "", IDC_LIST_1010, kChild | kVisible | kTabStop | kVScroll | kComboDropDownList, 0, 48, 61,
     100, 80},
    {"STATIC", "Path :", 1057, kLabel, 0, 14, 79, 30, 10},
    {"EDIT", "", IDC_EDIT_1001, kEdit, kClientEdge, 48, 77, 196, 13},
    {"STATIC", "Search:", 1058, kLabel, 0, 14, 93, 30, 10},
    {"EDIT", "", IDC_EDIT_1012, kEdit, kClientEdge, 48, 91, 196, 13},
    {"BUTTON", "URL :", 1059, kFrame, 0, 7, 112, 246, 30},
    {"COMBOBOX", "", IDC_URL_COMBO,
     kChild | kVisible | kTabStop | kVScroll | kComboDropDown | kEditAutoHScroll, 0, 14, 124, 230, 90},
    {"BUTTON", "OK", IDOK, kButton | kDefPushButton, 0, 260, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 260, 26, 50, 14},
    {"BUTTON", "Wizard", IDC_BUTTON_1017, kButton | kDisabled, 0, 260, 44, 50, 14},
};

// The query box at the top starts disabled, so the first focus goes to the "Search For" box, the
// first enabled tab stop.
const ORV_DLGITEM g_textSearchItems[] = {
    {"BUTTON", "Final Query", 1051, kFrame, 0, 7, 4, 220, 30},
    {"EDIT", "", IDC_EDIT_1000, kEdit | kDisabled, kClientEdge, 14, 15, 206, 13},
    {"STATIC", "Search For :", 1052, kLabel, 0, 7, 43, 56, 10},
    {"EDIT", "", IDC_EDIT_1001, kEdit | kGroup, kClientEdge, 66, 41, 161, 13},
    {"STATIC", "Alternatively :", 1053, kLabel, 0, 7, 61, 56, 10},
    {"EDIT", "", IDC_EDIT_1002, kEdit, kClientEdge, 66, 59, 161, 13},
    {"STATIC", "Excluding :", 1054, kLabel, 0, 7, 79, 56, 10},
    {"EDIT", "", IDC_EDIT_1011, kEdit, kClientEdge, 66, 77, 161, 13},
    {"BUTTON", "OK", IDOK, kButton | kDefPushButton, 0, 234, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 234, 26, 50, 14},
};

// CTransferSocket overwrites two of these texts by ID while it runs: IDC_STATUS in SetStatusText
// and IDC_RECEIVED in ReceiveBlock. What stands here shows only until then. "SysAnimate32" is a
// common controls class; it must be registered before the dialog is created, or the creation
// fails.
const ORV_DLGITEM g_retrievalItems[] = {
    {"SysAnimate32", "", IDC_ANIMATION, kChild | kVisible, 0, 10, 8, 160, 24},
    {"STATIC", "Received : 0 bytes", IDC_RECEIVED, kLabel, 0, 10, 38, 160, 10},
    {"STATIC", "Connecting ...", IDC_STATUS, kLabel, 0, 10, 52, 160, 10},
    {"BUTTON", "Cancel", IDCANCEL, kButton | kDefPushButton, 0, 65, 68, 50, 14},
};

// The OK button has the ID IDC_BUTTON_1017, not IDOK, so the standard OK handling does not see it
// and the dialog class has to handle the click. The list has no sort style and keeps its rows in
// the order they are added. That order matters, as CTransferSocket::OnClose uses the chosen number
// as an index into m_views.
const ORV_DLGITEM g_selectViewItems[] = {
    {"LISTBOX", "", IDC_VIEW_LIST, kChild | kVisible | kTabStop | kBorder | kVScroll | kListNotify, 0, 7, 7,
     150, 70},
    {"BUTTON", "OK", IDC_BUTTON_1017, kButton | kDefPushButton, 0, 55, 82, 50, 14},
};

// IDs such as IDC_EDIT_1000 and IDC_LIST_1010 recur in other templates. They have to be unique
// only within one dialog, because a control is looked up through its own parent window.
const ORV_DLGITEM g_phoneSearchItems[] = {
    {"STATIC", "General Search String :", 1051, kLabel, 0, 7, 8, 100, 10},
    {"EDIT", "", IDC_EDIT_1000, kEdit | kGroup, kClientEdge, 7, 20, 220, 13},
    {"BUTTON", "Advanced Search Criteria", 1052, kFrame, 0, 7, 40, 220, 54},
    {"COMBOBOX", "", IDC_LIST_1010, kChild | kVisible | kTabStop | kVScroll | kComboDropDownList, 0, 14, 53,
     206, 120},
    {"EDIT", "", IDC_EDIT_1001, kEdit, kClientEdge, 14, 72, 206, 13},
    {"BUTTON", "OK", IDOK, kButton | kDefPushButton, 0, 234, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 234, 26, 50, 14},
};

// The usual style of a property page: a child window whose caption becomes the text of its tab. It
// starts disabled and hidden, and the sheet enables and shows a page when it is selected.
constexpr DWORD kPage = kChild | kCaption | kDisabled | kSetFont;
// Unlike a disabled box, a read-only one still takes the focus, so its text can be selected and
// copied.
constexpr DWORD kReadOnly = kEdit | kEditReadOnly;
// Built without kEdit, since that would bring in kEditAutoHScroll. Without that bit a multi-line
// box wraps long lines at its width, and the vertical scroll bar reaches the rest.
constexpr DWORD kReadOnlyText =
    kChild | kVisible | kTabStop | kBorder | kVScroll | kEditMultiLine | kEditReadOnly;

const ORV_DLGITEM g_siteItems[] = {
    {"BUTTON", "Site", 1051, kFrame, 0, 7, 4, 236, 44},
    {"STATIC", "Site :", 1052, kLabel, 0, 14, 17, 50, 10},
    {"EDIT", "", IDC_EDIT_1000, kReadOnly, kClientEdge, 66, 15, 170, 13},
    {"STATIC", "Port :", 1053, kLabel, 0, 14, 32, 50, 10},
    {"EDIT", "", IDC_EDIT_1001, kReadOnly, kClientEdge, 66, 30, 44, 13},
    {"STATIC", "(Default = 70)", 1054, kLabel, 0, 116, 32, 60, 10},
    {"BUTTON", "Directory", 1055, kFrame, 0, 7, 52, 236, 74},
    {"STATIC", "Description :", 1056, kLabel, 0, 14, 65, 50, 10},
    {"EDIT", "", IDC_EDIT_1002, kReadOnly, kClientEdge, 66, 63, 170, 13},
    {"STATIC", "Type :", 1057, kLabel, 0, 14, 80, 50, 10},
    {"EDIT", "", IDC_EDIT_1031, kReadOnly, kClientEdge, 66, 78, 170, 13},
    {"STATIC", "Directory :", 1058, kLabel, 0, 14, 95, 50, 10},
    {"EDIT", "", IDC_EDIT_1011, kReadOnly, kClientEdge, 66, 93, 170, 13},
    {"STATIC", "Search :", 1059, kLabel, 0, 14, 110, 50, 10},
    {"EDIT", "", IDC_EDIT_1012, kReadOnly, kClientEdge, 66, 108, 170, 13},
    {"BUTTON", "URL :", 1060, kFrame, 0, 7, 130, 236, 30},
    {"EDIT", "", IDC_EDIT_1030, kReadOnly, kClientEdge, 14, 142, 222, 13},
};

// The four frames fill the page almost to its height of 166: the last one ends at 128 + 36 = 164.
// A taller box here means a smaller one elsewhere, or a larger size for the pages.
const ORV_DLGITEM g_plusItems[] = {
    {"BUTTON", "Attribute Information", 1051, kFrame, 0, 7, 4, 236, 34},
    {"EDIT", "", IDC_EDIT_1000, kReadOnlyText, kClientEdge, 14, 15, 222, 18},
    {"BUTTON", "Administration Information", 1052, kFrame, 0, 7, 40, 236, 42},
    {"EDIT", "", IDC_EDIT_1001, kReadOnlyText, kClientEdge, 14, 51, 222, 26},
    {"BUTTON", "Alternative Views", 1053, kFrame, 0, 7, 84, 236, 42},
    {"EDIT", "", IDC_EDIT_1002, kReadOnlyText, kClientEdge, 14, 95, 222, 26},
    {"BUTTON", "Abstract", 1054, kFrame, 0, 7, 128, 236, 36},
    {"EDIT", "", IDC_EDIT_1011, kReadOnlyText, kClientEdge, 14, 139, 222, 20},
};

// CTransfersPage ties these IDs to its members and handlers, and its help table repeats them as
// plain numbers, so a changed ID must change there too. The letters after "&" differ from each
// other across the page. The one on the "Download Path" frame leads to the next control, so the
// edit box has to follow that frame directly.
const ORV_DLGITEM g_transfersItems[] = {
    {"BUTTON", "&Download Path", 1051, kFrame, 0, 7, 4, 236, 38},
    {"EDIT", "", IDC_EDIT_1000, kEdit | kGroup, kClientEdge, 14, 19, 160, 13},
    {"BUTTON", "&Browse", IDC_BUTTON_1017, kButton, 0, 182, 18, 54, 14},
    {"BUTTON", "Options", kNoHelp, kFrame, 0, 7, 48, 236, 100},
    {"BUTTON", "&Confirm before overwriting existing files", IDC_CHECK_1018, kCheck | kGroup, 0, 14, 61, 222,
     10},
    {"BUTTON", "&View images as they download", IDC_CHECK_1023, kCheck, 0, 14, 75, 222, 10},
    {"BUTTON", "&Automatically launch downloaded files", IDC_CHECK_1024, kCheck, 0, 14, 89, 222, 10},
    {"BUTTON", "Display transfer &history when complete", IDC_CHECK_1025, kCheck, 0, 14, 103, 222, 10},
    {"BUTTON", "&Minimize transfer dialog", IDC_CHECK_1026, kCheck, 0, 14, 117, 222, 10},
    {"BUTTON", "Confirm filename when &saving", IDC_CHECK_1050, kCheck, 0, 14, 131, 222, 10},
};

// The first radio button opens a group of its own and the second has no kGroup, so the two exclude
// each other. With kGroup on the second as well, both could be on at once.
const ORV_DLGITEM g_notifyItems[] = {
    {"BUTTON", "When Transfer Complete", 1051, kFrame, 0, 7, 4, 236, 58},
    {"BUTTON", "&Flash Icon", IDC_CHECK_1018, kCheck | kGroup, 0, 14, 18, 222, 10},
    {"BUTTON", "&Restore minimized application", IDC_CHECK_1023, kCheck, 0, 14, 32, 222, 10},
    {"BUTTON", "&Play sound", IDC_CHECK_1024, kCheck, 0, 14, 46, 222, 10},
    {"BUTTON", "Group Transfers", 1052, kFrame, 0, 7, 68, 236, 44},
    {"BUTTON", "Notify after &each transfer", IDC_RADIO_1022, kFirstRadio, 0, 14, 82, 222, 10},
    {"BUTTON", "Notify when &all transfers are complete", IDC_RADIO_1027, kRadio, 0, 14, 96, 222, 10},
};

// Yields two initializers, the array and its length, so an added item is counted by itself. The
// argument must be a real array; std::size does not compile for a pointer.
#define ITEMS(a) a, static_cast<int>(std::size(a))

// The retrieval dialog does not use kDialog: it has a minimize box instead of the modal frame, as
// CTransferSocket shows it minimized when the request asks for that. The entries with kPage share
// the size 250 by 166, which lets them sit in one sheet without a change of layout.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_NEW_DIRECTORY, kDialog, 0, 0, 0, 318, 150, "New Directory", "MS Sans Serif", 8,
     ITEMS(g_newDirectoryItems)},
    {IDD_TEXT_SEARCH, kDialog, 0, 0, 0, 292, 98, "Text Search", "MS Sans Serif", 8, ITEMS(g_textSearchItems)},
    {IDD_FILE_RETRIEVAL, kPopup | kCaption | kSysMenu | kMinimizeBox | kSetFont, 0, 0, 0, 180, 90,
     "File Retrieval", "MS Sans Serif", 8, ITEMS(g_retrievalItems)},
    {IDD_SELECT_VIEW, kDialog, 0, 0, 0, 164, 102, "Select View Type", "MS Sans Serif", 8,
     ITEMS(g_selectViewItems)},
    {IDD_PHONE_SEARCH, kDialog, 0, 0, 0, 292, 100, "Phone Book Search", "MS Sans Serif", 8,
     ITEMS(g_phoneSearchItems)},
    {IDD_GOPHER_SITE, kPage, 0, 0, 0, 250, 166, "Gopher Site", "MS Sans Serif", 8, ITEMS(g_siteItems)},
    {IDD_TRANSFERS, kPage, 0, 0, 0, 250, 166, "Transfers", "MS Sans Serif", 8, ITEMS(g_transfersItems)},
    {IDD_NOTIFICATION, kPage, 0, 0, 0, 250, 166, "Notification", "MS Sans Serif", 8, ITEMS(g_notifyItems)},
    {IDD_GOPHER_PLUS, kPage, 0, 0, 0, 250, 166, "Gopher+", "MS Sans Serif", 8, ITEMS(g_plusItems)},
};

// A flat list that stands for nested menus: MF_POPUP opens one and the next MF_END closes it, so
// each popup needs its own MF_END. The text after "\t" is only displayed; the key itself works
// through g_accels, and a changed shortcut has to be changed in both places.
const ORV_MENUITEM g_mainMenu[] = {
    {MF_POPUP, 0, "&Directory"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_CLOSE, "&Close"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_STRING, ID_FILE_SAVE_TO_TESSALY, "Save To &Tessaly\tCtrl+G"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_SEND_MAIL, "Sen&d..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_DIRECTORY_PROPERTIES, "P&roperties...\tAlt+Enter"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_SELECT_ALL_ITEMS, "Select &All\tCtrl+A"},
    {MF_STRING, ID_EDIT_INVERT_SELECTION, "Invert Selection"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_FIND, "&Find...\tCtrl+F"},
    {MF_STRING, ID_EDIT_FIND_NEXT_ITEM, "Find &Next\tF3"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_SAVE_TO_DISK, "&Save To Disk..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_PROPERTIES, "&Properties..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_STRING, ID_VIEW_STATUSBAR, "Status &Bar"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_LARGEICONS, "Lar&ge Icons"},
    {MF_STRING, ID_VIEW_SMALLICONS, "S&mall Icons"},
    {MF_STRING, ID_VIEW_LIST, "&List"},
    {MF_STRING, ID_VIEW_DETAILS, "&Details"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_PREVIOUS, "&Previous Directory"},
    {MF_STRING, ID_VIEW_NEXT, "&Next Directory"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_REFRESH, "Re&fresh\tF5"},
    {MF_STRING, ID_VIEW_OPTIONS, "&Options..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, ID_HELP_TOPICS, "&Help Topics"},
    {MF_STRING, ID_TIP_OF_THE_DAY, "&Tip of the Day"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_HELP_OFFICE, "&Office Compatible"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "&About Brelmont Gopher..."},
    {MF_END, 0, nullptr},
};

// IDR_GOPHERTYPE also names the document string and the accelerator table. A document template
// finds all three under that one ID.
const ORV_MENUTEMPLATE g_menus[] = {
    {IDR_GOPHERTYPE, g_mainMenu, static_cast<int>(std::size(g_mainMenu))},
};

// With FVIRTKEY the key is a virtual key code, so letters must be capitals: 'A' is 0x41, while 'a'
// is 0x61, the code of numeric keypad 1. The modifiers have to match exactly, which is why F6 and
// Shift+F6 are separate entries. Ctrl+Insert is a second key for Copy. Ctrl+P, Esc and the two F6
// keys send commands that have no item in g_mainMenu.
const ACCEL g_accels[] = {
    {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL_ITEMS},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},
    {FVIRTKEY | FCONTROL, 'G', ID_FILE_SAVE_TO_TESSALY},
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY, VK_ESCAPE, ID_VIEW_STOP},
    {FVIRTKEY, VK_F3, ID_EDIT_FIND_NEXT_ITEM},
    {FVIRTKEY, VK_F5, ID_VIEW_REFRESH},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE_KEY},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE_KEY},
    {FVIRTKEY | FALT, VK_RETURN, ID_DIRECTORY_PROPERTIES},
};

const ORV_ACCELTABLE g_accelTables[] = {
    {IDR_GOPHERTYPE, g_accels, static_cast<int>(std::size(g_accels))},
};

// Four pairs of array and count, filled by position: strings, dialogs, menus, accelerators. A new
// entry in one of those arrays needs no change here.
const ORV_RESOURCE_TABLE g_resources = {g_strings,     static_cast<int>(std::size(g_strings)),
                                        g_dialogs,     static_cast<int>(std::size(g_dialogs)),
                                        g_menus,       static_cast<int>(std::size(g_menus)),
                                        g_accelTables, static_cast<int>(std::size(g_accelTables))};

} // namespace

// The table and the arrays it points to are static constants, so the pointer stays valid for the
// whole run and the caller must not free it.
const ORV_RESOURCE_TABLE* GetTolvexResourceTable() {
    return &g_resources;
}
