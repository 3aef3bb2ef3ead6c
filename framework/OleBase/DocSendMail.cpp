// COleBaseDoc: Send, a reference to the document mailed through the mail system.
#include "framework/OleBase/OleBaseDoc.h"

#include "framework/OleBase/DocHeader.h"
#include "framework/OleBase/MapiMail.h"
#include "framework/OleBase/OleBaseApp.h"
#include "platform/classlib/Archive.h"
#include "platform/classlib/Exception.h"
#include "platform/docview/DocTemplate.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/ole/OleException.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "platform/user/AppState.h"
#include "platform/user/CmdUI.h"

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

// The mailed file, deleted however the command ends: a failed write must not leave it behind either.
class CTemporaryFile {
public:
    explicit CTemporaryFile(const CString& strPath) : m_strPath(strPath) {}
    ~CTemporaryFile() {
        if (!DeleteFile(m_strPath))
            TRACE("Send: the mailed file %s could not be deleted\n", m_strPath.GetString());
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

private:
    CString m_strPath;
};

// One reference to a storage, released with its scope.
class CStorageHolder {
public:
    ~CStorageHolder() {
        if (m_pStorage)
            m_pStorage->Release();
    }
    IStorage** operator&() { return &m_pStorage; }
    IStorage* Get() const { return m_pStorage; }

private:
    IStorage* m_pStorage = nullptr;
};

// The compound file of the program's class with the document header (value 1) as its "Contents".
void WriteMailedReference(const CString& strPath, const CString& strURL, const CString& strHost,
                          const CString& strTitle) {
    CStorageHolder storage;
    HRESULT hr = StgCreateDocfile(
        strPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &storage);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    hr = WriteClassStg(storage.Get(), clsid);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    COleStreamFile stream;
    CFileException error;
    if (!stream.CreateStream(storage.Get(), "Contents",
                             CFile::modeWrite | CFile::shareExclusive | CFile::modeCreate, &error))
        throw error;
    CArchive ar(&stream, CArchive::store, 512);
    WriteArchiveLong(ar, 1);
    WriteArchiveStrings(ar, strURL, strHost, strTitle);
    ar.Close();
    stream.Close();
    hr = storage.Get()->Commit(STGC_ONLYIFCURRENT);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

} // namespace

void COleBaseDoc::OnFileSendMail() {
    CWaitCursorScope waitCursor(this);
    CMapiMail mail(AfxGetMainWnd());
    if (mail.LogonFailed())
        return; // the user has seen why
    char szFolder[MAX_PATH] = "";
    char szPath[MAX_PATH] = "";
    if (!GetTempPath(MAX_PATH, szFolder) || !GetTempFileName(szFolder, "afx", 0, szPath)) {
        TRACE("Send: no temporary file for the mailed reference\n");
        return;
    }
    CTemporaryFile mailed(szPath);
    CString strURL, strHost, strTitle;
    GetDocumentURL(strURL);
    GetDocumentHost(strHost);
    GetDocumentTitle(strTitle);
    WriteMailedReference(szPath, strURL, strHost, strTitle);

    CString strName, strExt;
    if (CDocTemplate* pTemplate = GetDocTemplate()) {
        pTemplate->GetDocString(strName, CDocTemplate::fileNewName);
        pTemplate->GetDocString(strExt, CDocTemplate::filterExt);
    }
    strName += strExt;
    strName.Remove(' ');
    mail.AddAttachment(strName, szPath);
    mail.Send(strTitle, strURL + "\n\n", TRUE);
}

void COleBaseDoc::OnUpdateFileSendMail(CCmdUI* pCmdUI) {
    CDocument::OnUpdateFileSendMail(pCmdUI);
    // The rule may have taken the item out of its menu.
    if (pCmdUI->m_pMenu &&
        pCmdUI->m_pMenu->GetMenuItemID(static_cast<int>(pCmdUI->m_nIndex)) != pCmdUI->m_nID)
        return;
    if (IsMailAvailable() && !HasURL())
        pCmdUI->Enable(FALSE);
}
