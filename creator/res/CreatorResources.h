// The component creator's resource table: its strings and the three wizard page templates.
#pragma once

#include "platform/types/WinTypes.h"

// Strings.
#define IDS_ORV_EXTENSION 59142     // ".Orv"
#define IDS_ORV_PROGID 59143        // "BrelmontOrvantaCreator"
#define IDS_ORV_TYPENAME 59144      // "Internet Component"
#define IDS_ORV_NEED_URL 59145      // "A URL or host name is required to create the new connection."
#define IDS_ORV_NEED_TITLE 59146    // "You must give a valid title for the new component"
#define IDS_ORV_NOT_NEW_FILE 59147  // the command line names no empty new file (%s: the path)
#define IDS_ORV_TARGET_EXISTS 59148 // the title names a file that exists (%s: the path)
#define IDS_ORV_BAD_FILE_NAME 59149 // the title holds characters no file name may hold
#define IDS_ORV_RENAME_FAILED 59150 // the rename failed for another reason (%s: the path)
#define IDS_ORV_NO_TYPES 59151      // no suite program is installed to make a component for

// Wizard page templates and their bitmaps.
#define IDD_ORV_TYPE_PAGE 129
#define IDD_ORV_URL_PAGE 130
#define IDD_ORV_TITLE_PAGE 131
#define IDB_ORV_TYPE_PAGE 130
#define IDB_ORV_URL_PAGE 131
#define IDB_ORV_TITLE_PAGE 132

// Controls.
#define IDC_ORV_TYPE_LIST 1001
#define IDC_ORV_TEXT 1004

// The module handle of the program's table, registered on the first call.
HINSTANCE AfxGetCreatorResources();
