// COleBaseDoc: Save To Tessaly, the copy of the document in the incoming folder.
#include "framework/OleBase/OleBaseDoc.h"

#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/WaitDialog.h"
#include "platform/classlib/Exception.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Trace.h"

namespace {

// The wait cursor for the length of a command, however it ends.
class CWaitCursorScope {
public:
    explicit CWaitCursorScope(CCmdTarget* pTarget) : m_pTarget(pTarget) { m_pTarget->BeginWaitCursor(); }
    ~CWaitCursorScope() { m_pTarget->EndWaitCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    CCmdTarget* m_pTarget;
};

} // namespace

void COleBaseDoc::SaveToAddressBook() {
    CString strTitle;
    GetDocumentTitle(strTitle);
    CWaitDialog dlgWait(strTitle);
    CWaitCursorScope waitCursor(this);

    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    CString strFolder = general.ReadString(CString("IncomingPath"));
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != '\\')
        strFolder += '\\';
    char szCopy[MAX_PATH] = "";
    if (!GetTempFileName(strFolder, "afx", 0, szCopy)) {
        const LONG lError = static_cast<LONG>(GetLastError());
        CFileException error(CFileException::OsErrorToException(lError), lError, strFolder);
        ReportSaveLoadException(strFolder, &error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return;
    }
    m_strIncomingPath = szCopy;
    m_bInIncomingFolder = TRUE;
    if (!DoSave(szCopy, TRUE)) {
        TRACE("Warning: file save failed during File.Save To Tessaly.\n");
        // The empty file made for the copy would lie in the incoming folder with nothing to say what it
        // is; the save leaves it empty when it fails.
        DeleteFile(szCopy);
    }
    Sleep(1000);
}
