// The web browser's resource table: its document strings, menus and accelerators.
#include "WEB/res/WebResources.h"

#include "framework/OleBase/OleBaseApp.h"
#include "platform/classlib/StdIds.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"

#include <iterator>

namespace {

// Gathers the browser's strings, menus, accelerators and dialog templates into one table that
// callers get by pointer. The arrays are constant and the table only points at them, with a length
// beside each pointer. A window's menu and its accelerator table share one id, and both send the
// same command ids, so a command changed in one usually has to be changed in the other. The table
// itself is put together at the first call and shared by later ones.
const ORV_STRINGENTRY g_webStrings[] = {
    // Window title, document name, File New name, filter name, filter extension, file type id and
    // file type name.
    {IDR_WEBTYPE, "web\nPage\nPage\nWeb Pages (*.web)\n.Web\nBrelmontWeb\nWeb Page"},
    {IDS_PROPERTIES, "Properties"},
    {IDS_WEB_OPTIONS, "Web Options"},
};

// The menu tree is written flat: MF_POPUP opens a level and MF_END closes the innermost one still
// open. "Recent Pages" sits inside "&Page", so its own MF_END comes first and the items after it
// belong to "&Page" again. A missing MF_END would pull the following menus in as submenus. The
// text after a tab is only a label; the key itself works through the accelerator table.
const ORV_MENUITEM g_mainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New...\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_STRING, ID_FILE_SAVE_TO, "Save To &Tessaly\tCtrl+G"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_PAGE_SAVE_TO_DISK, "Save Page To &Disk..."},
    {MF_STRING, ID_PAGE_LOAD_FROM_DISK, "&Load Page From Disk..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_STRING, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {MF_STRING, ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_SEND_MAIL, "Sen&d..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_SELECT_ALL, "Select &All"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_FIND, "&Find...\tCtrl+F"},
    {MF_STRING, ID_EDIT_FIND_NEXT, "Find &Next\tF3"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Page"},
    {MF_STRING, ID_PAGE_CLOSE, "&Close"},
    {MF_STRING, ID_PAGE_REFRESH, "Re&fresh\tF5"},
    {MF_STRING, ID_PAGE_STOP, "&Stop"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_PAGE_SOURCE, "Page Source"},
    {MF_STRING, ID_PAGE_PROPERTIES, "Properties...\tAlt+Enter"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "Recent Pages"},
    {MF_STRING, ID_FILE_MRU_FILE1, "Recent Page"},
    {MF_END, 0, nullptr},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_OPTIONS, "&Options"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&History"},
    {MF_STRING, ID_PREVIOUS_PAGE, "&Previous Page"},
    {MF_STRING, ID_NEXT_PAGE, "&Next Page"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, ID_TIP_OF_THE_DAY, "&Tip Of The Day..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "&About web..."},
    {MF_END, 0, nullptr},
};

// While another program's document is active in place, the browser keeps its page and history.
const ORV_MENUITEM g_inPlaceMenu[] = {
    {MF_POPUP, 0, "&Page"},
    {MF_STRING, ID_PAGE_CLOSE, "&Close"},
    {MF_STRING, ID_PAGE_REFRESH, "Re&fresh\tF5"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_OPTIONS, "&Options"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&History"},
    {MF_STRING, ID_PREVIOUS_PAGE, "&Previous Page"},
    {MF_STRING, ID_NEXT_PAGE, "&Next Page"},
    {MF_END, 0, nullptr},
};

// The page-source window: Copy, Find and Find Next are its text view's.
const ORV_MENUITEM g_sourceMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_CLOSE, "&Close\tAlt+F4"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_FIND, "&Find\tCtrl+F"},
    {MF_STRING, ID_EDIT_REPEAT, "Find &Next\tF3"},
    {MF_END, 0, nullptr},
};

// The same three ids appear in g_webAccels, which pairs each menu with its keys.
const ORV_MENUTEMPLATE g_webMenus[] = {
    {IDR_WEBTYPE, g_mainMenu, static_cast<int>(std::size(g_mainMenu))},
    {IDR_WEBTYPE_CNTR_IP, g_inPlaceMenu, static_cast<int>(std::size(g_inPlaceMenu))},
    {IDR_SOURCE_WINDOW, g_sourceMenu, static_cast<int>(std::size(g_sourceMenu))},
};

// FVIRTKEY makes the letters virtual-key codes, which equal the capitals, so Caps Lock does not
// matter. Alt+U has no menu item, and Escape works although the Stop item shows no key.
const ACCEL g_mainAccels[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},   {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},  {FVIRTKEY | FCONTROL, 'G', ID_FILE_SAVE_TO},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT}, {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},  {FVIRTKEY, VK_F3, ID_EDIT_FIND_NEXT},
    {FVIRTKEY, VK_F5, ID_PAGE_REFRESH},        {FVIRTKEY | FALT, VK_RETURN, ID_PAGE_PROPERTIES},
    {FVIRTKEY | FALT, 'U', ID_FOCUS_URL},      {FVIRTKEY, VK_ESCAPE, ID_PAGE_STOP},
};

// Kept to the browser's own two keys; Ctrl+C, Ctrl+F and the others are not claimed here while
// another program's document is active.
const ACCEL g_inPlaceAccels[] = {
    {FVIRTKEY, VK_F5, ID_PAGE_REFRESH},
    {FVIRTKEY | FALT, 'U', ID_FOCUS_URL},
};

// F3 sends ID_EDIT_REPEAT here, not the ID_EDIT_FIND_NEXT of the main window, to match this
// window's own menu. Alt+F4, shown beside Close, needs no entry because Windows handles that key
// itself.
const ACCEL g_sourceAccels[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},
    {FVIRTKEY, VK_F3, ID_EDIT_REPEAT},
};

const ORV_ACCELTABLE g_webAccels[] = {
    {IDR_WEBTYPE, g_mainAccels, static_cast<int>(std::size(g_mainAccels))},
    {IDR_WEBTYPE_CNTR_IP, g_inPlaceAccels, static_cast<int>(std::size(g_inPlaceAccels))},
    {IDR_SOURCE_WINDOW, g_sourceAccels, static_cast<int>(std::size(g_sourceAccels))},
};

} // namespace

// The local static is filled by a lambda that runs once, even if several threads make the first
// call together.
const ORV_RESOURCE_TABLE* GetWebResourceTable() {
    // Made on first use: the dialog templates live in another file.
    static const ORV_RESOURCE_TABLE s_table = [] {
        ORV_RESOURCE_TABLE table{g_webStrings, static_cast<int>(std::size(g_webStrings)), nullptr, 0};
        // The callee writes the count straight into the table, so the dialog pointer and its count
        // are set together.
        table.pDialogs = GetWebDialogTemplates(&table.nDialogs);
        table.pMenus = g_webMenus;
        table.nMenus = static_cast<int>(std::size(g_webMenus));
        table.pAccelTables = g_webAccels;
        table.nAccelTables = static_cast<int>(std::size(g_webAccels));
        return table;
    }();
    // Each call gives the same address, valid until the program ends; the caller does not own it.
    return &s_table;
}
