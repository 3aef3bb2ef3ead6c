// The gopher client's own resource ids and its resource table.
#pragma once

#include "platform/kernel/Module.h"

// The document template: menu, accelerators, icon and document strings.
#define IDR_GOPHERTYPE 128
// The item images, eleven of 16 and of 32 pixels, and the tool bar's images.
#define IDB_ITEMS_SMALL 130
#define IDB_ITEMS_LARGE 131
#define IDB_TOOLBAR 155
// The "File Retrieval" animation.
#define IDR_RETRIEVAL_AVI 200

// Dialog templates.
#define IDD_NEW_DIRECTORY 132
#define IDD_TEXT_SEARCH 135
#define IDD_FILE_RETRIEVAL 144
#define IDD_SELECT_VIEW 152
#define IDD_GOPHER_SITE 154
#define IDD_PHONE_SEARCH 156
#define IDD_TRANSFERS 158
#define IDD_NOTIFICATION 159
#define IDD_GOPHER_PLUS 197

// The list window.
#define IDC_GOPHER_LIST 160

// Controls.
#define IDC_EDIT_1000 1000
#define IDC_EDIT_1001 1001
#define IDC_EDIT_1002 1002
#define IDC_ANIMATION 1008
#define IDC_LIST_1010 1010
#define IDC_EDIT_1011 1011
#define IDC_EDIT_1012 1012
#define IDC_VIEW_LIST 1016
#define IDC_BUTTON_1017 1017
#define IDC_CHECK_1018 1018
#define IDC_RADIO_1022 1022
#define IDC_CHECK_1023 1023
#define IDC_CHECK_1024 1024
#define IDC_CHECK_1025 1025
#define IDC_CHECK_1026 1026
#define IDC_RADIO_1027 1027
#define IDC_RECEIVED 1028
#define IDC_STATUS 1029
#define IDC_EDIT_1030 1030
#define IDC_EDIT_1031 1031
#define IDC_URL_COMBO 1048
#define IDC_CHECK_1050 1050

// Commands of the menus, the tool bar and the accelerators.
#define ID_VIEW_SMALLICONS 32771
#define ID_VIEW_LARGEICONS 32772
#define ID_VIEW_DETAILS 32773
#define ID_VIEW_LIST 32774
#define ID_VIEW_PREVIOUS 32775
#define ID_DIRECTORY_PROPERTIES 32779
#define ID_VIEW_OPTIONS 32780
#define ID_FILE_SAVE_TO_TESSALY 32783
#define ID_EDIT_SAVE_TO_DISK 32785
#define ID_EDIT_PROPERTIES 32786
#define ID_VIEW_REFRESH 32791
#define ID_EDIT_SELECT_ALL_ITEMS 32792
#define ID_VIEW_NEXT 32794
#define ID_HELP_OFFICE 32796
#define ID_VIEW_STOP 32801
#define ID_EDIT_FIND_NEXT_ITEM 57640
#define ID_EDIT_INVERT_SELECTION 57645
#define ID_HELP_TOPICS 57666
#define ID_VIEW_STATUSBAR 59393
#define ID_NEXT_PANE_KEY 57680
#define ID_PREV_PANE_KEY 57681
// The web browser's "&Previous Page", which the gopher hands on while it sits in place.
#define ID_CONTAINER_PREVIOUS_PAGE 32800

// The item list's context menu.
#define ID_CONTEXT_COPY 146
#define ID_CONTEXT_LARGEICONS 148
#define ID_CONTEXT_SMALLICONS 149
#define ID_CONTEXT_LIST 150
#define ID_CONTEXT_DETAILS 151
#define ID_CONTEXT_DIR_PROPERTIES 155
#define ID_CONTEXT_REFRESH 163
#define ID_CONTEXT_SAVE_TO_DISK 32780
#define ID_CONTEXT_ITEM_PROPERTIES 32781

// Strings.
#define IDS_PROPERTY_SHEET 61446

// The gopher client's strings, dialogs, menus and accelerators, registered by the application's
// constructor.
const ORV_RESOURCE_TABLE* GetTolvexResourceTable();
