// CDocument: reading and writing the document's file, its views, its title and the standard file commands.
#include "platform/docview/Document.h"

#include "platform/classlib/Archive.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/File.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/registry/WinIni.h"
#include "platform/user/CmdUI.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The file's name without its folder.
CString FileTitleOf(const CString& strPath) {
    // ReverseFind returns -1 when there is no such character, so a bare name comes back whole. For
    // "C:\docs/a.txt" the positions are 2 and 7, and the text from 8 on is "a.txt".
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return strPath.Mid(nSlash + 1);
}

// The folder a temporary file beside the target goes into.
CString FolderOf(const CString& strPath) {
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    if (nSlash < 0)
        return ".";
    // A root keeps its slash: "C:\a.txt" gives "C:\", because "C:" alone means the current folder
    // of that drive. "docs/a.txt" gives "docs".
    if (nSlash == 0 || (nSlash == 2 && strPath[1] == ':'))
        return strPath.Left(nSlash + 1);
    return strPath.Left(nSlash);
}

// Gives the new file the permissions of the one it replaces.
void KeepPermissions(const CString& strFrom, const CString& strTemp) {
    std::error_code ec;
    std::filesystem::path target(AfxHostPath(strFrom));
    auto status = std::filesystem::status(target, ec);
    // On a first save there is no file to copy from, and the temporary file keeps its own
    // permissions. Errors stay in ec and do not fail the save.
    if (ec || !std::filesystem::is_regular_file(status))
        return;
    std::filesystem::permissions(AfxHostPath(strTemp), status.permissions(), ec);
}

} // namespace

// The view list and each view's m_pDocument must change together, which is the work of AddView,
// RemoveView and the destructor. A save command passes through DoFileSave or DoSave to
// OnSaveDocument, where Serialize does the writing; loading enters at OnOpenDocument and uses the
// same Serialize.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // The pointers are cleared directly, not through RemoveView, whose OnChangedViewList call
    // could start OnCloseDocument and delete an object already being destroyed.
    for (CView* pView : m_viewList)
        pView->m_pDocument = nullptr;
    m_viewList.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
    // A frame may hold several views of the document; collecting the frames first retitles each
    // one once.
    std::vector<CFrameWnd*> frames;
    for (CView* pView : m_viewList)
        if (CFrameWnd* pFrame = pView->GetParentFrame();
            pFrame && std::find(frames.begin(), frames.end(), pFrame) == frames.end())
            frames.push_back(pFrame);
    for (CFrameWnd* pFrame : frames)
        pFrame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    m_strPathName = lpszPathName;
    // A document given a path has a file of its own, so it no longer counts as embedded.
    m_bEmbedded = FALSE;
    SetTitle(FileTitleOf(m_strPathName));
    if (bAddToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    // The view leaves its old document first, so it is in one list at a time. This can close and
    // delete the old document if that was its last view.
    if (pView->m_pDocument && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    // May delete this document (the last view of an auto-delete document).
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const {
    // A position is the view's index plus one, so that index 0 does not look like the null that
    // ends the walk.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    // With three views, position 1 returns the first view and becomes 2, and position 3 returns
    // the last and becomes null. A null position wraps to a huge index here and is caught by the
    // test below. Removing a view shifts the positions after it.
    size_t nIndex = reinterpret_cast<uintptr_t>(rPosition) - 1;
    if (!rPosition || nIndex >= m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = nIndex + 1 < m_viewList.size()
                    ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(nIndex + 2))
                    : nullptr;
    return m_viewList[nIndex];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A view may leave the list while it updates.
    std::vector<CView*> views = m_viewList;
    // A copied pointer may belong to a view already destroyed, so it is looked up in the live list
    // before it is used. A null pSender updates them all.
    for (CView* pView : views)
        if (pView != pSender && std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
            pView->OnUpdate(pSender, lHint, pHint);
}

void CDocument::OnChangedViewList() {
    // OnCloseDocument switches m_bAutoDelete off while it removes views, which keeps this from
    // calling it again.
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
    // The title is left alone; only the contents, the path and the modified flag are reset.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // The file object is freed if Open fails. On success the caller owns it and must hand it to
    // ReleaseFile.
    auto pFile = std::make_unique<CFile>();
    if (!pFile->Open(lpszFileName, nOpenFlags, pError))
        return nullptr;
    return pFile.release();
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
    // Ownership is taken first, so the object is deleted even when Close throws.
    std::unique_ptr<CFile> owned(pFile);
    if (bAbort)
        owned->Abort();
    else
        owned->Close();
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFileException fe;
    // The file is opened before anything is cleared, so a failure here leaves the current contents
    // in place. Other programs may read the file meanwhile but not write to it.
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (!pFile) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // a half-read document is not the file's
    bool bReleased = false;
    try {
        // The archive lives inside the try block, so it is gone before the handler releases the
        // file beneath it. bNoFlushOnDelete keeps its destructor from touching the file while an
        // exception unwinds.
        CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
        loadArchive.m_pDocument = this;
        loadArchive.m_strFileName = lpszPathName;
        Serialize(loadArchive);
        loadArchive.Close();
        // Set before the call, because ReleaseFile deletes the file object even if closing it
        // throws; the handler must not release it a second time.
        bReleased = true;
        ReleaseFile(pFile, FALSE);
    } catch (CException& e) {
        if (!bReleased)
            ReleaseFile(pFile, TRUE);
        // What was read so far is dropped: the document stays empty rather than half loaded. It is no
        // longer the file's, so a later save must not write the empty document over it.
        DeleteContents();
        m_strPathName.Empty();
        ReportSaveLoadException(lpszPathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // The path is not set here; that is left to the caller, through SetPathName.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    const CString strTarget = lpszPathName ? lpszPathName : "";
    char szTemp[MAX_PATH * 4];
    // With a unique number of 0, GetTempFileName also creates the file, so every failure from here
    // on has to delete it. It sits in the target's folder because MoveFileEx, with the flags used
    // below, does not move a file to another volume.
    if (strTarget.IsEmpty() || !GetTempFileName(FolderOf(strTarget), "afx", 0, szTemp)) {
        // With an empty target no system call was made, so GetLastError would hold an unrelated
        // value and a fixed code is used.
        DWORD dwError = strTarget.IsEmpty() ? ERROR_PATH_NOT_FOUND : GetLastError();
        CFileException fe(CFileException::OsErrorToException(static_cast<LONG>(dwError)),
                          static_cast<LONG>(dwError), strTarget);
        ReportSaveLoadException(strTarget, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CFileException fe;
    CFile* pFile = GetFile(szTemp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
    if (!pFile) {
        DeleteFile(szTemp);
        ReportSaveLoadException(strTarget, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    bool bReleased = false;
    try {
        CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
        saveArchive.m_pDocument = this;
        // Serialize sees the name the user chose, not that of the temporary file.
        saveArchive.m_strFileName = strTarget;
        Serialize(saveArchive);
        // Close writes out what is still buffered, so a full disk may show up only here, while the
        // target is still untouched.
        saveArchive.Close();
        bReleased = true;
        ReleaseFile(pFile, FALSE);
    } catch (CException& e) {
        if (!bReleased)
            ReleaseFile(pFile, TRUE);
        DeleteFile(szTemp);
        ReportSaveLoadException(strTarget, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    // Done before the rename, so the file already has its permissions when it appears under the
    // target's name.
    KeepPermissions(strTarget, szTemp);
    // Only a completely written file takes the target's place.
    if (!MoveFileEx(szTemp, strTarget, MOVEFILE_REPLACE_EXISTING)) {
        // Read at once, since DeleteFile may overwrite the last error.
        DWORD dwError = GetLastError();
        DeleteFile(szTemp);
        CFileException moveError(CFileException::OsErrorToException(static_cast<LONG>(dwError)),
                                 static_cast<LONG>(dwError), strTarget);
        ReportSaveLoadException(strTarget, &moveError, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
    UINT nIDP = nIDPDefault;
    // The cause of the exception picks the message, and a cause not listed keeps nIDPDefault. A
    // sharing violation, for instance, gives the write-access message when saving and the
    // read-access message when loading.
    if (auto* pFE = dynamic_cast<CFileException*>(e)) {
        switch (pFE->m_cause) {
        case CFileException::fileNotFound:
        case CFileException::badPath:
            nIDP = AFX_IDP_FAILED_INVALID_PATH;
            break;
        case CFileException::diskFull:
            nIDP = AFX_IDP_FAILED_DISK_FULL;
            break;
        case CFileException::accessDenied:
        case CFileException::sharingViolation:
        case CFileException::lockViolation:
            nIDP = bSaving ? AFX_IDP_FAILED_ACCESS_WRITE : AFX_IDP_FAILED_ACCESS_READ;
            break;
        case CFileException::badSeek:
        case CFileException::hardIO:
        case CFileException::endOfFile:
            nIDP = bSaving ? AFX_IDP_FAILED_IO_ERROR_WRITE : AFX_IDP_FAILED_IO_ERROR_READ;
            break;
        default:
            break;
        }
    } else if (auto* pAE = dynamic_cast<CArchiveException*>(e)) {
        switch (pAE->m_cause) {
        case CArchiveException::endOfFile:
        case CArchiveException::badIndex:
        case CArchiveException::badClass:
        case CArchiveException::badSchema:
            nIDP = AFX_IDP_FAILED_INVALID_FORMAT;
            break;
        default:
            break;
        }
    } else if (dynamic_cast<CMemoryException*>(e)) {
        TRACE("Out of memory while %s %s\n", bSaving ? "saving" : "reading",
              lpszPathName ? lpszPathName : "");
    }
    TRACE("%s failed: %s\n", bSaving ? "Saving" : "Reading", lpszPathName ? lpszPathName : "");
    AfxMessageBox(AfxFormatStdString1(nIDP, lpszPathName ? lpszPathName : ""), MB_ICONEXCLAMATION, nIDP);
}

void CDocument::OnCloseDocument() {
    // The document must outlive the destruction of its frames, which detach the views one by one.
    BOOL bAutoDelete = m_bAutoDelete;
    // Without this, removing the last view would reach OnChangedViewList, re-enter this method and
    // delete the document while the loop still runs.
    m_bAutoDelete = FALSE;
    // The list is read afresh on each pass, because destroying one frame can take several views
    // with it.
    while (!m_viewList.empty()) {
        CView* pView = m_viewList.front();
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        } else if (pView->m_hWnd) {
            pView->DestroyWindow();
        }
        // A view whose window did not go away still leaves the document.
        if (!m_viewList.empty() && m_viewList.front() == pView)
            RemoveView(pView);
    }
    // Restored only after the list is empty. A document that is not auto-delete survives, empty
    // and without views, and can be used again.
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // No member may be touched after this, and callers must treat their pointer as dead.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    // Another frame still shows the document: nothing is lost by closing this one.
    for (CView* pView : m_viewList)
        if (pView->GetParentFrame() != pFrame)
            return TRUE;
    // Reached when every view sits in pFrame, even if there are several, or when there are no
    // views.
    return SaveModified();
}

// A hook that OnCloseDocument calls just before it destroys a frame.
void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    // The question names the file if there is one, else the title, else the text for an untitled
    // document.
    CString strName = m_strPathName.IsEmpty() ? m_strTitle : FileTitleOf(m_strPathName);
    if (strName.IsEmpty())
        strName = AfxLoadStdString(AFX_IDS_UNTITLED);
    switch (AfxMessageBox(AfxFormatStdString1(AFX_IDP_ASK_TO_SAVE, strName), MB_YESNOCANCEL,
                          AFX_IDP_ASK_TO_SAVE)) {
    case IDYES:
        // A failed save, or Cancel in the file prompt, comes back as FALSE, so the caller does not
        // go on to close the document.
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        // Cancel, or no box at all: keep the document and its changes.
        return FALSE;
    }
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    // A copy is taken because lpszPathName may point into m_strPathName, as it does from
    // DoFileSave, and SetPathName later changes that member.
    CString strNewName = lpszPathName ? lpszPathName : "";
    if (strNewName.IsEmpty()) {
        CDocTemplate* pTemplate = GetDocTemplate();
        strNewName = m_strPathName;
        // Only a save that renames the document builds a proposal from the title. A copy of a
        // document without a path starts from an empty name.
        if (bReplace && strNewName.IsEmpty()) {
            strNewName = m_strTitle;
            // A title with characters that do not belong in a file name proposes only what comes before.
            int nBad = strNewName.FindOneOf(" #%;/\\");
            // The title "Report #2" is cut at the space to "Report", and a filter extension of
            // ".web" makes it "Report.web".
            if (nBad >= 0)
                strNewName = strNewName.Left(nBad);
            CString strExt;
            if (pTemplate && pTemplate->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty())
                strNewName += strExt;
        }
        CWinApp* pApp = AfxGetApp();
        // The prompt writes the choice back into strNewName. Cancel, or having no application
        // object, ends here with nothing saved.
        if (!pApp || !pApp->DoPromptFileName(strNewName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, pTemplate))
            return FALSE;
    }
    BOOL bSaved = FALSE;
    {
        // The wait cursor ends however the save ends, a thrown exception included.
        struct CWait {
            CDocument* pDoc;
            ~CWait() { pDoc->EndWaitCursor(); }
        } wait{this};
        BeginWaitCursor();
        // A failed save leaves any file of that name as it was, so there is nothing to clean up.
        bSaved = OnSaveDocument(strNewName);
    }
    if (!bSaved)
        return FALSE;
    // The document takes the new name only after the file is in place. With bReplace FALSE it
    // keeps its path and title.
    if (bReplace)
        SetPathName(strNewName);
    return TRUE;
}

BOOL CDocument::DoFileSave() {
    // An empty path is treated like a missing file, without asking the file system.
    DWORD dwAttrib = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(m_strPathName);
    // No path, a file that is gone or one that cannot be written: ask for a name.
    if (dwAttrib == INVALID_FILE_ATTRIBUTES || (dwAttrib & FILE_ATTRIBUTE_READONLY))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands the document's message map does not handle go on to the template, if there is one.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
    if (!SaveModified())
        return;
    // The document may have deleted itself when this returns, so nothing may follow.
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}

namespace {

bool IsMailInstalled() {
    // The static is set on the first call, so later changes to the setting or the library go
    // unnoticed. SearchPath is given no buffer and returns the size it would need, which is
    // nonzero when the file is found.
    static const bool s_bInstalled = GetProfileInt("MAIL", "MAPI", 0) != 0 &&
                                     SearchPath(nullptr, "MAPI32.DLL", nullptr, 0, nullptr, nullptr) != 0;
    return s_bInstalled;
}

bool IsSeparator(HMENU hMenu, int nPos) {
    // The range test lets callers probe -1 or one past the end. GetMenuState returns all bits set
    // for an item that does not exist, which would pass for a separator.
    return nPos >= 0 && nPos < GetMenuItemCount(hMenu) &&
           (GetMenuState(hMenu, nPos, MF_BYPOSITION) & MF_SEPARATOR);
}

} // namespace

void CDocument::OnUpdateFileSendMail(CCmdUI* pCmdUI) {
    if (IsMailInstalled()) {
        pCmdUI->Enable(TRUE);
        return;
    }
    // A control outside a menu, such as a toolbar button, has no item to take out and is only
    // disabled.
    if (!pCmdUI->m_pMenu) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const HMENU hMenu = pCmdUI->m_pMenu->m_hMenu;
    const int nPos = static_cast<int>(pCmdUI->m_nIndex);
    // The item is deleted by position, so the position must still hold this very command.
    if (GetMenuItemID(hMenu, nPos) != pCmdUI->m_nID)
        return;
    DeleteMenu(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    // A separator that now stands next to another, or at either end, goes as well.
    const int nCount = GetMenuItemCount(hMenu);
    // After the deletion nPos is the item that followed. Save, separator, Send, separator, Exit
    // leaves two separators at 1 and 2, and the one at 2 goes. Save, separator, Send leaves a
    // count of 2 with the separator last at 1, which the second branch removes.
    if (IsSeparator(hMenu, nPos) && (nPos == 0 || nPos == nCount - 1 || IsSeparator(hMenu, nPos - 1)))
        DeleteMenu(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    else if (IsSeparator(hMenu, nPos - 1) && (nPos - 1 == 0 || nPos == nCount))
        DeleteMenu(hMenu, static_cast<UINT>(nPos - 1), MF_BYPOSITION);
}
