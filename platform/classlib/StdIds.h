// The class library's standard command ids and the ids of its own prompts and texts.
#pragma once

// No command: a separator in a bar, a pane without a text of its own in a status bar.
#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

// File commands.
#ifndef ID_FILE_NEW
#define ID_FILE_NEW 0xE100
#endif
#ifndef ID_FILE_OPEN
#define ID_FILE_OPEN 0xE101
#endif
#ifndef ID_FILE_CLOSE
#define ID_FILE_CLOSE 0xE102
#endif
#ifndef ID_FILE_SAVE
#define ID_FILE_SAVE 0xE103
#endif
#ifndef ID_FILE_SAVE_AS
#define ID_FILE_SAVE_AS 0xE104
#endif
#ifndef ID_FILE_UPDATE
#define ID_FILE_UPDATE 0xE109
#endif
#ifndef ID_FILE_SAVE_COPY_AS
#define ID_FILE_SAVE_COPY_AS 0xE10A
#endif
#ifndef ID_FILE_PRINT_SETUP
#define ID_FILE_PRINT_SETUP 0xE106
#endif
#ifndef ID_FILE_PRINT
#define ID_FILE_PRINT 0xE107
#endif
#ifndef ID_FILE_PRINT_PREVIEW
#define ID_FILE_PRINT_PREVIEW 0xE108
#endif
#ifndef ID_FILE_SEND_MAIL
#define ID_FILE_SEND_MAIL 0xE10B
#endif
// The recent-file list: one command per entry, in list order.
#ifndef ID_FILE_MRU_FILE1
#define ID_FILE_MRU_FILE1 0xE110
#endif
#ifndef ID_FILE_MRU_FILE16
#define ID_FILE_MRU_FILE16 0xE11F
#endif

// Edit commands.
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#endif
#ifndef ID_EDIT_FIND
#define ID_EDIT_FIND 0xE124
#endif
#ifndef ID_EDIT_SELECT_ALL
#define ID_EDIT_SELECT_ALL 0xE12A
#endif
#ifndef ID_EDIT_REPEAT
#define ID_EDIT_REPEAT 0xE128
#endif

// Application and help commands.
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#endif
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 0xE141
#endif
// "What's This?" help: the next click names the control to explain.
#ifndef ID_CONTEXT_HELP
#define ID_CONTEXT_HELP 0xE144
#endif

// View commands.
#ifndef ID_VIEW_TOOLBAR
#define ID_VIEW_TOOLBAR 0xE800
#endif

// The class library's prompts (message-box texts) and texts. The platform supplies their wording.
#define AFX_IDS_UNTITLED 0xEF03
#define AFX_IDS_SAVEFILE 0xEF05
#define AFX_IDS_SAVEFILECOPY 0xEF06
#define AFX_IDS_OPENFILE 0xEF07
#define AFX_IDS_ALLFILTER 0xEF08
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102
#define AFX_IDP_ASK_TO_SAVE 0xF103
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104
#define AFX_IDP_INTERNAL_FAILURE 0xF108
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF120
#define AFX_IDP_FAILED_INVALID_PATH 0xF121
#define AFX_IDP_FAILED_DISK_FULL 0xF122
#define AFX_IDP_FAILED_ACCESS_READ 0xF123
#define AFX_IDP_FAILED_ACCESS_WRITE 0xF124
#define AFX_IDP_FAILED_IO_ERROR_READ 0xF125
#define AFX_IDP_FAILED_IO_ERROR_WRITE 0xF126
#define AFX_IDP_FAILED_MAPI_LOAD 0xF190 // the mail library cannot be loaded
#define AFX_IDP_INVALID_MAPI_DLL 0xF191 // the mail library lacks what sending needs
#define AFX_IDP_FAILED_MAPI_SEND 0xF192 // the mail system did not take the message
#define AFX_IDP_FAILED_TO_START_PRINT 0xF10B

#include "platform/classlib/String.h"

// The class library's own text of one of the ids above; empty for another id.
CString AfxLoadStdString(UINT nID);
// The class library's text of nID with %1 replaced by lpsz1.
CString AfxFormatStdString1(UINT nID, LPCTSTR lpsz1);
