// The class library's standard command ids and the ids of its own prompts and texts.
#pragma once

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
// The recent-file list: one command per entry, in list order.
#ifndef ID_FILE_MRU_FILE1
#define ID_FILE_MRU_FILE1 0xE110
#endif
#ifndef ID_FILE_MRU_FILE16
#define ID_FILE_MRU_FILE16 0xE11F
#endif

// Application commands.
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#endif
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 0xE141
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
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF120
#define AFX_IDP_FAILED_INVALID_PATH 0xF121
#define AFX_IDP_FAILED_DISK_FULL 0xF122
#define AFX_IDP_FAILED_ACCESS_READ 0xF123
#define AFX_IDP_FAILED_ACCESS_WRITE 0xF124
#define AFX_IDP_FAILED_IO_ERROR_READ 0xF125
#define AFX_IDP_FAILED_IO_ERROR_WRITE 0xF126

#include "platform/classlib/String.h"

// The class library's own text of one of the ids above; empty for another id.
CString AfxLoadStdString(UINT nID);
// The class library's text of nID with %1 replaced by lpsz1.
CString AfxFormatStdString1(UINT nID, LPCTSTR lpsz1);
