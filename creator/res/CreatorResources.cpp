// The component creator's resource table: its strings and the three wizard page templates.
#include "creator/res/CreatorResources.h"

#include "platform/kernel/Module.h"

namespace {

// Styles of the templates, spelt out here so that the table depends on no control header.
constexpr DWORD kChild = 0x40000000;
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kDisabled = 0x08000000;
// Contains the kBorder bit: 0x00C00000 is 0x00800000 plus 0x00400000.
constexpr DWORD kCaption = 0x00C00000;
constexpr DWORD kBorder = 0x00800000;
constexpr DWORD kVScroll = 0x00200000;
// This bit and kGroup have these meanings on child controls only; on a top-level window the same
// bits ask for the maximize and minimize boxes.
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kGroup = 0x00020000;
constexpr DWORD kSetFont = 0x00000040;
constexpr DWORD kStaticLeft = 0x00000000;
// A list kind held in the low two bits, not a flag of its own: 3 also has the bits of kinds 1 and
// 2, so kinds must not be combined.
constexpr DWORD kComboDropDownList = 0x0003;
constexpr DWORD kComboSort = 0x0100;
constexpr DWORD kEditAutoHScroll = 0x0080;
// An extended style: it goes into an item's separate field after the ordinary style and must not
// be mixed into that one.
constexpr DWORD kClientEdge = 0x00000200;

const ORV_STRINGENTRY g_strings[] = {
    {IDS_ORV_EXTENSION, ".Orv"},
    {IDS_ORV_PROGID, "BrelmontOrvantaCreator"},
    {IDS_ORV_TYPENAME, "Internet Component"},
    {IDS_ORV_NEED_URL, "A URL or host name is required to create the new connection."},
    {IDS_ORV_NEED_TITLE, "You must give a valid title for the new component"},
    {IDS_ORV_NOT_NEW_FILE, "%s\nis not an empty new file. The component creator leaves it as it is."},
    {IDS_ORV_TARGET_EXISTS, "%s\nalready exists. Please choose another title."},
    {IDS_ORV_BAD_FILE_NAME, "A title cannot contain any of the following characters:\n\\ / : * ? \" < > |"},
    {IDS_ORV_RENAME_FAILED, "The new component could not be named\n%s"},
    {IDS_ORV_NO_TYPES, "No internet component types are installed."},
};

// Pages lack kVisible because the property sheet shows a page when its turn comes. kSetFont
// announces the font name and size that each template carries.
constexpr DWORD kPage = kChild | kDisabled | kCaption | kSetFont;
constexpr DWORD kPrompt = kChild | kVisible | kStaticLeft;

// The picture area takes the left 80 units of each page; the controls sit to its right.
const ORV_DLGITEM g_typeItems[] = {
    {"STATIC", "What type of internet component would you like to create.", 0xFFFF, kPrompt, 0, 92, 8, 184,
     24},
    {"COMBOBOX", "", IDC_ORV_TYPE_LIST,
     kChild | kVisible | kTabStop | kGroup | kVScroll | kComboDropDownList | kComboSort, 0, 92, 40, 184, 80},
};

// Controls start at x 92, 12 units right of the picture area, and 92 + 184 = 276 takes them
// exactly to the page's right edge.
const ORV_DLGITEM g_urlItems[] = {
    {"STATIC", "Please enter the URL or host name.", 0xFFFF, kPrompt, 0, 92, 8, 184, 24},
    {"EDIT", "", IDC_ORV_TEXT, kChild | kVisible | kTabStop | kGroup | kBorder | kEditAutoHScroll,
     kClientEdge, 92, 40, 184, 14},
};

// The edit box shares IDC_ORV_TEXT with the URL page; an id has to be unique only within its own
// dialog.
const ORV_DLGITEM g_titleItems[] = {
    {"STATIC", "What would you like to call this new object", 0xFFFF, kPrompt, 0, 92, 8, 184, 24},
    {"EDIT", "", IDC_ORV_TEXT, kChild | kVisible | kTabStop | kGroup | kBorder | kEditAutoHScroll,
     kClientEdge, 92, 40, 184, 14},
};

// Expands to two initializers, the array and its element count, so the count follows when items
// are added. It needs a true array: a pointer would yield a wrong count.
#define ORV_ITEMS(a) a, static_cast<int>(sizeof a / sizeof a[0])

const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_ORV_TYPE_PAGE, kPage, 0, 0, 0, 276, 140, "Create New Internet Component", "MS Sans Serif", 8,
     ORV_ITEMS(g_typeItems)},
    {IDD_ORV_URL_PAGE, kPage, 0, 0, 0, 276, 140, "Select URL or Host", "MS Sans Serif", 8,
     ORV_ITEMS(g_urlItems)},
    {IDD_ORV_TITLE_PAGE, kPage, 0, 0, 0, 276, 140, "Select a Title for Component", "MS Sans Serif", 8,
     ORV_ITEMS(g_titleItems)},
};

const ORV_RESOURCE_TABLE g_table = {
    g_strings,
    static_cast<int>(sizeof g_strings / sizeof g_strings[0]),
    g_dialogs,
    static_cast<int>(sizeof g_dialogs / sizeof g_dialogs[0]),
};

} // namespace

HINSTANCE AfxGetCreatorResources() {
    // The local static makes the registration run once; later calls return the stored handle.
    static const HMODULE s_hModule = AfxRegisterResourceTable(&g_table);
    return s_hModule;
}
