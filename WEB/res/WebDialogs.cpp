// The web browser's dialog templates: New Page, the Web Wizard's pages, Page Properties and the pages of
// the Web Options sheet. Sizes are dialog units of the dialog font.
#include "WEB/res/WebResources.h"

#include "platform/dialog/WinDialog.h"
#include "platform/user/WinUser.h"

#include <iterator>

namespace {

// Describes the browser's dialogs as constant tables that GetWebDialogTemplates hands out. Shared
// style sets come first, then one array of controls for each dialog, and last the table that ties
// each array to a dialog id, a size, a caption and a font. The order of the controls matters as
// much as their places: it sets the tab order, the extent of radio groups and the control that a
// label's access key reaches.
constexpr DWORD kModal = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Pages are child windows, neither visible nor enabled by their own style, so whatever hosts them
// has to show and enable them.
constexpr DWORD kPage = DS_SETFONT | WS_CHILD | WS_CAPTION | WS_DISABLED;
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroupBox = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Has no tab stop of its own: Tab enters a group at one button, and the arrow keys move within it.
constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
// WS_GROUP opens a group that runs until the next control with WS_GROUP. The control that follows
// the last radio button must therefore carry that style too, as the edits after the radio buttons
// do; otherwise it would count as part of the group.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// Shared by many labels and group boxes, so a control with this id cannot be looked up; one that
// code must reach needs an id of its own.
constexpr UINT kNoId = 0xFFFF;

// The label stands directly before the combo box, so its access key, Alt+U, moves the focus there.
// The combo box's height of 96 includes its dropped list. The buttons are 50 wide with gaps of 6,
// and the last ends at 213 + 50 = 263, level with the combo box's right edge at 34 + 229.
const ORV_DLGITEM g_newPageItems[] = {
    {"STATIC", "&URL:", kNoId, kText, 0, 7, 9, 24, 8},
    {"COMBOBOX", "", IDC_NEW_PAGE_URL,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 34, 7,
     229, 96},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 101, 29, 50,
     14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 157, 29, 50, 14},
    {"BUTTON", "&Wizard", IDC_NEW_PAGE_WIZARD, kButton, 0, 213, 29, 50, 14},
};

// The wizard's picture takes the left 80 units; the framework puts its check box at the bottom.
const ORV_DLGITEM g_wizardUrlItems[] = {
    {"STATIC", "Welcome to the web. Do you already know the address of the page you would like to visit?",
     kNoId, kText, 0, 92, 8, 176, 26},
    {"BUTTON", "No, I'd like a list of cool sites", IDC_WIZARD_LIST_SITES, kFirstRadio, 0, 92, 42, 176, 10},
    {"BUTTON", "Yes, I'd like to type in a URL", IDC_WIZARD_TYPE_URL, kRadio, 0, 92, 56, 176, 10},
    {"EDIT", "", IDC_WIZARD_URL, kEdit | WS_GROUP, 0, 104, 72, 164, 13},
};

// The drop-down list style lets the user pick an entry but not type one. The 110 units of height
// are mostly the open list; with less, fewer topics would show at a time.
const ORV_DLGITEM g_wizardTopicItems[] = {
    {"STATIC", "Choose a topic that interests you:", kNoId, kText, 0, 92, 8, 176, 10},
    {"COMBOBOX", "", IDC_WIZARD_TOPIC,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 92, 24, 176, 110},
};

// A label alone: the page has no control for code to read or fill.
const ORV_DLGITEM g_wizardFinishItems[] = {
    {"STATIC", "You're ready to start browsing the web.", kNoId, kText, 0, 92, 8, 176, 20},
};

// Read-only edits instead of labels let the user select and copy the text, and scroll through a
// URL wider than the field.
const ORV_DLGITEM g_propertiesItems[] = {
    {"BUTTON", "Document", kNoId, kGroupBox, 0, 7, 7, 194, 76},
    {"STATIC", "URL:", kNoId, kText, 0, 15, 23, 30, 8},
    {"EDIT", "", IDC_PROPERTIES_URL, kEdit | ES_READONLY, 0, 48, 21, 145, 12},
    {"STATIC", "Type:", kNoId, kText, 0, 15, 43, 30, 8},
    {"EDIT", "", IDC_PROPERTIES_TYPE, kEdit | ES_READONLY, 0, 48, 41, 145, 12},
    {"STATIC", "Title:", kNoId, kText, 0, 15, 63, 30, 8},
    {"EDIT", "", IDC_PROPERTIES_TITLE, kEdit | ES_READONLY, 0, 48, 61, 145, 12},
};

// The radio group runs 1059, 1060, 1062, 1061, which gives the starting methods 0 to 3. The page is wider
// than the sheet's other pages so that every tab of the sheet has room.
const ORV_DLGITEM g_networkItems[] = {
    {"BUTTON", "Default Starting Page", kNoId, kGroupBox, 0, 7, 7, 326, 102},
    {"BUTTON", "Brelmont's Home Page", IDC_START_HOME_PAGE, kFirstRadio, 0, 15, 21, 200, 10},
    {"BUTTON", "Last Page Visited", IDC_START_LAST_PAGE, kRadio, 0, 15, 34, 200, 10},
    {"BUTTON", "Blank Page", IDC_START_BLANK_PAGE, kRadio, 0, 15, 47, 200, 10},
    {"BUTTON", "URL", IDC_START_URL, kRadio, 0, 15, 60, 200, 10},
    {"EDIT", "", IDC_START_URL_TEXT, kEdit | WS_GROUP, 0, 27, 73, 298, 12},
    {"BUTTON", "Current Page", IDC_START_CURRENT_PAGE, kButton, 0, 265, 90, 60, 14},
    {"BUTTON", "HTTP Proxy", kNoId, kGroupBox, 0, 7, 116, 326, 70},
    {"BUTTON", "&Use Proxy Server", IDC_USE_PROXY, kCheck | WS_GROUP, 0, 15, 130, 200, 10},
    {"STATIC", "Host:", kNoId, kText, 0, 15, 149, 30, 8},
    {"EDIT", "", IDC_PROXY_HOST, kEdit, 0, 48, 147, 277, 12},
    {"STATIC", "Port:", kNoId, kText, 0, 15, 167, 30, 8},
    {"EDIT", "", IDC_PROXY_PORT, kEdit, 0, 48, 165, 50, 12},
};

// The check boxes stand 13 units apart, from 65 to 130, and the last ends at 140, inside the group
// box that ends at 52 + 96 = 148; one more row needs a taller box. The access keys D, B, C, V, L,
// M, H and S all differ, and a new control needs another letter, since a shared one only moves the
// focus between its owners.
const ORV_DLGITEM g_transfersItems[] = {
    {"BUTTON", "&Download Path", kNoId, kGroupBox, 0, 7, 7, 209, 38},
    {"EDIT", "", IDC_DOWNLOAD_PATH, kEdit | WS_GROUP, 0, 15, 22, 140, 13},
    {"BUTTON", "&Browse", IDC_DOWNLOAD_BROWSE, kButton, 0, 160, 21, 48, 14},
    {"BUTTON", "Options", kNoId, kGroupBox, 0, 7, 52, 209, 96},
    {"BUTTON", "&Confirm before overwriting existing files", IDC_CONFIRM_OVERWRITE, kCheck | WS_GROUP, 0, 15,
     65, 195, 10},
    {"BUTTON", "&View images as they download", IDC_VIEW_IMAGES, kCheck, 0, 15, 78, 195, 10},
    {"BUTTON", "Automatically &launch downloaded files", IDC_AUTO_LAUNCH, kCheck, 0, 15, 91, 195, 10},
    {"BUTTON", "&Minimize transfer dialog", IDC_MINIMIZE_DIALOG, kCheck, 0, 15, 104, 195, 10},
    {"BUTTON", "Display transfer &history when complete", IDC_SHOW_HISTORY, kCheck, 0, 15, 117, 195, 10},
    {"BUTTON", "Confirm filename when &saving", IDC_CONFIRM_FILENAME, kCheck, 0, 15, 130, 195, 10},
};

// The two radio buttons form a group of their own, in which "each" is index 0 and "all" is index
// 1. They are the last controls, so nothing closes the group; a control added after them needs
// WS_GROUP.
const ORV_DLGITEM g_notifyItems[] = {
    {"BUTTON", "When Transfer Complete", kNoId, kGroupBox, 0, 7, 7, 209, 58},
    {"BUTTON", "&Flash Icon", IDC_NOTIFY_FLASH, kCheck | WS_GROUP, 0, 15, 21, 190, 10},
    {"BUTTON", "&Restore minimized application", IDC_NOTIFY_RESTORE, kCheck, 0, 15, 34, 190, 10},
    {"BUTTON", "&Play sound", IDC_NOTIFY_SOUND, kCheck, 0, 15, 47, 190, 10},
    {"BUTTON", "Group Transfers", kNoId, kGroupBox, 0, 7, 72, 209, 45},
    {"BUTTON", "Notify after &each transfer", IDC_NOTIFY_EACH, kFirstRadio, 0, 15, 86, 190, 10},
    {"BUTTON", "Notify when &all transfers are complete", IDC_NOTIFY_ALL, kRadio, 0, 15, 99, 190, 10},
};

// Expands to two initializers, the array and its length, so the count follows the array when items
// are added. It needs a real array: std::size does not accept a pointer.
#define WEB_ITEMS(a) a, static_cast<int>(std::size(a))

// The three wizard pages have the same size, so moving between them calls for no other layout. A
// dialog missing from this table is not handed out, even if its control array exists.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_NEW_PAGE, kModal, 0, 0, 0, 270, 50, "New Page", "MS Sans Serif", 8, WEB_ITEMS(g_newPageItems)},
    {IDD_WIZARD_URL, kPage, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8, WEB_ITEMS(g_wizardUrlItems)},
    {IDD_WIZARD_TOPIC, kPage, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8,
     WEB_ITEMS(g_wizardTopicItems)},
    {IDD_WIZARD_FINISH, kPage, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8,
     WEB_ITEMS(g_wizardFinishItems)},
    {IDD_PAGE_PROPERTIES, kPage, 0, 0, 0, 208, 165, "Page Properties", "MS Sans Serif", 8,
     WEB_ITEMS(g_propertiesItems)},
    {IDD_NETWORK_PAGE, kPage, 0, 0, 0, 340, 196, "Network", "MS Sans Serif", 8, WEB_ITEMS(g_networkItems)},
    {IDD_TRANSFERS_PAGE, kPage, 0, 0, 0, 223, 196, "Transfers", "MS Sans Serif", 8,
     WEB_ITEMS(g_transfersItems)},
    {IDD_NOTIFY_PAGE, kPage, 0, 0, 0, 223, 196, "Notification", "MS Sans Serif", 8, WEB_ITEMS(g_notifyItems)},
};

} // namespace

// Writes the count through pnCount without a null test, so the caller must pass a valid address.
// The table is static: it stays valid while the program runs and is not to be freed.
const ORV_DLGTEMPLATE* GetWebDialogTemplates(int* pnCount) {
    *pnCount = static_cast<int>(std::size(g_dialogs));
    return g_dialogs;
}
