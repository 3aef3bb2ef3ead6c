// The incoming record file and the incoming-update broadcast.
#include "framework/OleBase/IncomingRecord.h"

#include "framework/OleBase/DocHeader.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/classlib/Archive.h"
#include "platform/classlib/File.h"
#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"

// Stores a short description next to a saved document copy and, as a separate step, announces that
// something has arrived. Neither function calls the other, so the caller keeps the order: a record
// has to be written and closed before the broadcast if receivers are to find it.
void WriteIncomingRecord(const CString& strCopyPath, const CString& strClassID, const CString& strURL,
                         const CString& strHost, const CString& strTitle) {
    CFile file(strCopyPath + LoadSuiteString(g_hResourceModule, IDS_SUITE_RECORD_ENDING),
               CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, 512);
    ar << strClassID;
    WriteArchiveStrings(ar, strURL, strHost, strTitle);
    // The archive buffers what it is given, so it is closed first: Close flushes into the file,
    // which must still be open.
    ar.Close();
    file.Close();
}

void BroadcastIncomingUpdate() {
    const CString strName = LoadSuiteString(g_hResourceModule, IDS_SUITE_INCOMING_MESSAGE);
    const UINT nMsg = strName.IsEmpty() ? 0 : RegisterWindowMessage(strName);
    if (nMsg == 0) {
        TRACE("The incoming-update message could not be registered\n");
        return;
    }
    SendMessage(HWND_BROADCAST, nMsg, 0, 0);
}
