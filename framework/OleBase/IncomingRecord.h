// The incoming folder's protocol with the address book: the record file beside a document saved there,
// and the broadcast that tells every running program to look.
#pragma once

#include "platform/classlib/String.h"

#define IDS_SUITE_RECORD_ENDING 8    // the ending of a record file (".Description")
#define IDS_SUITE_INCOMING_MESSAGE 9 // the broadcast's registered name ("BRELMONT_INCOMING_UPDATE")

// Writes (or rewrites) the record of the document copy at strCopyPath: the file strCopyPath followed by
// string 8 of the string module, holding the class id text, the URL, the host and the title as archive
// strings and nothing else. A file that cannot be created or written throws CFileException.
void WriteIncomingRecord(const CString& strCopyPath, const CString& strClassID, const CString& strURL,
                         const CString& strHost, const CString& strTitle);

// Sends the message registered under string 9 to every top-level window of every suite process, with
// wParam and lParam 0; returns once each has handled it (or a process did not answer in time). Without
// the name or its registration nothing is sent.
void BroadcastIncomingUpdate();
