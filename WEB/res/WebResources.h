// The web browser's own resource ids and its resource table.
#pragma once

#include "platform/kernel/Module.h"

// The document template: its menu, accelerators, icon, tool-bar bitmap and document strings.
#define IDR_WEBTYPE 128
// The menu and accelerators shown while another program's document is active in place in the browser.
#define IDR_WEBTYPE_CNTR_IP 143
// The options sheet's caption.
#define IDS_WEB_OPTIONS 22001

// The browser's own commands.
#define ID_PAGE_CLOSE 32775
#define ID_PAGE_REFRESH 32778
#define ID_VIEW_OPTIONS 32779
#define ID_PAGE_PROPERTIES 32786
#define ID_PAGE_SOURCE 32787
#define ID_FILE_SAVE_TO 32788
#define ID_EDIT_FIND_NEXT 32794
#define ID_PAGE_SAVE_TO_DISK 32795
#define ID_PAGE_LOAD_FROM_DISK 32796
#define ID_PAGE_STOP 32798
#define ID_NEXT_PAGE 32799
#define ID_PREVIOUS_PAGE 32800
#define ID_FOCUS_URL 32810

// The AVI resources of the animation bar.
#define IDR_ANIMATION1 155
#define IDR_ANIMATION2 157
#define IDR_ANIMATION3 159
#define IDR_ANIMATION4 161

// The page-source window: its menu, accelerators and icon, and the id of its text view.
#define IDR_SOURCE_WINDOW 19278

// The New Page dialog.
#define IDD_NEW_PAGE 135
#define IDC_NEW_PAGE_URL 1001
#define IDC_NEW_PAGE_WIZARD 1067

// The Web Wizard: its picture and its three pages.
#define IDB_WEB_WIZARD 154
#define IDD_WIZARD_URL 151
#define IDD_WIZARD_FINISH 157
#define IDD_WIZARD_TOPIC 158
#define IDC_WIZARD_URL 1065
#define IDC_WIZARD_TYPE_URL 1069
#define IDC_WIZARD_LIST_SITES 1070
#define IDC_WIZARD_TOPIC 1072

// The Page Properties sheet (its caption is string 142) and its page.
#define IDS_PROPERTIES 142
#define IDD_PAGE_PROPERTIES 142
#define IDC_PROPERTIES_URL 1041
#define IDC_PROPERTIES_TITLE 1042
#define IDC_PROPERTIES_TYPE 1058

// The Web Options sheet's pages.
#define IDD_NETWORK_PAGE 144
#define IDD_TRANSFERS_PAGE 145
#define IDD_NOTIFY_PAGE 146
#define IDC_USE_PROXY 1017
#define IDC_PROXY_HOST 1043
#define IDC_PROXY_PORT 1044
#define IDC_START_HOME_PAGE 1059
#define IDC_START_LAST_PAGE 1060
#define IDC_START_URL 1061
#define IDC_START_BLANK_PAGE 1062
#define IDC_START_URL_TEXT 1063
#define IDC_START_CURRENT_PAGE 1064
#define IDC_DOWNLOAD_PATH 1051
#define IDC_DOWNLOAD_BROWSE 1052
#define IDC_CONFIRM_OVERWRITE 1053
#define IDC_VIEW_IMAGES 1054
#define IDC_AUTO_LAUNCH 1055
#define IDC_MINIMIZE_DIALOG 1056
#define IDC_SHOW_HISTORY 1057
#define IDC_CONFIRM_FILENAME 1068
#define IDC_NOTIFY_FLASH 1046
#define IDC_NOTIFY_RESTORE 1047
#define IDC_NOTIFY_SOUND 1048
#define IDC_NOTIFY_EACH 1049
#define IDC_NOTIFY_ALL 1050

// The web browser's strings, menus and accelerators, registered by the application's constructor.
const ORV_RESOURCE_TABLE* GetWebResourceTable();
// The browser's dialog templates (WebDialogs.cpp).
const ORV_DLGTEMPLATE* GetWebDialogTemplates(int* pnCount);
