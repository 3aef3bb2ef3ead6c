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

// The web browser's strings, menus and accelerators, registered by the application's constructor.
const ORV_RESOURCE_TABLE* GetWebResourceTable();
