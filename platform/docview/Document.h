// CDocument: the class library's document, its file life cycle, its views and the standard file commands.
#pragma once

#include "platform/classlib/StdIds.h"
#include "platform/classlib/String.h"
#include "platform/user/CmdTarget.h"

#include <vector>

class CArchive;
class CDocTemplate;
class CException;
class CFile;
class CFileException;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument();
    // Detaches the views that are still attached (their windows own them) and leaves the template.
    ~CDocument() override;

    // Title and path. SetTitle also retitles the frames of the document's views.
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Takes the full path, the file's name as title, and adds the path to the recent-file list when
    // bAddToMRU is TRUE.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views. Attaching and detaching call OnChangedViewList.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    // OnUpdate of every view except pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // Life cycle.
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    // Reads the file through an archive into Serialize. A file or archive error shows the class
    // library's message and returns FALSE: the document is as it was when the file could not be opened;
    // when reading had begun it is empty, without a path, and marked modified (not the file's contents).
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes into a new file beside the target and renames it over the target only when everything was
    // written, so a failed save keeps the old file. Errors show the class library's message; FALSE.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes the frames of the views, empties the document and deletes it when it is auto-delete.
    virtual void OnCloseDocument();
    // Asks before the last frame of the document closes.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // For a modified document: "Save changes to <title>?" with Yes, No and Cancel. Yes saves (FALSE when
    // the save fails), No goes on without saving, Cancel returns FALSE.
    virtual BOOL SaveModified();
    // Saves under lpszPathName; asks for a name only when it is null or empty. bReplace makes the name
    // the document's path.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    // Saves under the current path (or asks, as DoSave, for a document without one).
    virtual BOOL DoFileSave();
    virtual void OnChangedViewList();
    // The message box for an exception raised while loading or saving lpszPathName.
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);

    // The file the archive works on. The default is a CFile; null with the error in pError on failure.
    virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);

    // The document's own commands, then its template's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bAutoDelete = TRUE; // OnCloseDocument deletes the document
    BOOL m_bEmbedded = FALSE;  // an embedded document has no file of its own

    // The class library's rule for the Send command: enabled while mail is available (WIN.INI's "Mail"
    // section says "MAPI" is on and "MAPI32.DLL" is found; judged once per process), else taken out of
    // the menu that shows it (with a separator it would leave doubled) or disabled elsewhere.
    afx_msg void OnUpdateFileSendMail(CCmdUI* pCmdUI);

protected:
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr; // not owned; set by CDocTemplate::AddDocument
    std::vector<CView*> m_viewList;         // not owned
    BOOL m_bModified = FALSE;

    friend class CDocTemplate;

    DECLARE_MESSAGE_MAP()
};
