// COleBaseDoc: the base document of the internet programs: the stored header, the title and save
// rules, the status record, the view and bar helpers and the show logic of an embedded document.
#pragma once

#include "framework/OleBase/DocHeader.h"
#include "framework/OleBase/DocStatus.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/StdIds.h"
#include "platform/classlib/WeakRef.h"
#include "platform/ole/OleServerDoc.h"

class CSummaryWnd;
class CToolBarArray;
class CView;
class CWnd;
class CWSStatusBar;

// Modes of SetModified.
enum { DOC_UNMODIFIED = 0, DOC_USER_CHANGE = 1, DOC_PROGRAM_CHANGE = 2 };

class COleBaseDoc : public COleServerDoc {
    DECLARE_DYNCREATE(COleBaseDoc)

public:
    COleBaseDoc();
    // Destroys the transfer summary window first, when there is one.
    ~COleBaseDoc() override;

    // The document header; a derived document calls this first and stores its own data behind it.
    void Serialize(CArchive& ar) override;
    // Composes the title itself; the argument is not used.
    void SetTitle(LPCTSTR lpszIgnored) override;
    // Paths that end with the temporary-file ending stay off the recently-used list.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // The class library's save; a save under the incoming path then writes the copy's record and
    // broadcasts the incoming update.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // A user change (or any change while m_bPromptOnAnyChange) asks; a program change alone is saved
    // without asking, or dropped while the document has no URL.
    BOOL SaveModified() override;
    // Asks for a name only without a path; the proposal is the current path, else the cleaned title with
    // the template's extension.
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    void OnShowDocument(BOOL bShow) override;
    void OnSetHostNames(LPCTSTR lpszHost, LPCTSTR lpszHostObj) override;

    // Hooks of the derived documents.
    virtual void OnReconnect() {}
    virtual void OnDisconnect() {}
    virtual BOOL PromptForURL(CWnd* pParent);
    virtual BOOL HasURL();
    virtual void GetDocumentTitle(CString& strTitle);
    virtual void GetDocumentURL(CString& strURL);
    virtual void GetDocumentHost(CString& strHost);

    // DOC_UNMODIFIED clears the modified and user-changed flags, DOC_USER_CHANGE sets both,
    // DOC_PROGRAM_CHANGE sets the modified flag only; other modes do nothing.
    void SetModified(int nMode);

    // The status record: -1 (state, position, range) and STATUS_KEEP_TEXT keep what is stored. Shown on
    // the main frame's status bar, or as the in-place frame's message with the percentage.
    void SetStatus(int nState, int nStateArg, const CString& strText, int nPosition, int nRange);
    void SetStatusState(int nState, int nStateArg) { SetStatus(nState, nStateArg, STATUS_KEEP_TEXT, -1, -1); }
    void SetStatusText(const CString& strText) { SetStatus(-1, 0, strText, -1, -1); }
    void SetStatusProgress(int nPosition, int nRange) {
        SetStatus(-1, 0, STATUS_KEEP_TEXT, nPosition, nRange);
    }
    const CDocStatus& GetStatus() const { return m_status; }
    // Repaints the main frame's status bar at once (not while active in place).
    void UpdateStatusBar();
    // The main frame's status bar; null while active in place or without a main frame.
    CWSStatusBar* GetStatusBar();

    // The active view of the main window, or null.
    CView* GetActiveView();
    // Makes the view the main frame's active view when it is a child of the main window.
    void SetActiveView(CView* pView);
    // Pane (row, column) of the splitter window found from the document's first visible view: its parent
    // and the parent's following siblings. Null without a visible view or a splitter.
    CWnd* GetSplitterPane(int nRow, int nColumn);
    // The in-place frame's bars while active in place, else the main frame's.
    CToolBarArray* GetToolBarArray();

    void SetItemExtent(int nWidth, int nHeight) { m_sizeItemExtent = CSize(nWidth, nHeight); }
    CSize GetItemExtent() const { return m_sizeItemExtent; }
    void OnLinkURL(const CString& /*strURL*/) {}

    // The show steps of an embedded document (also called by the in-place frame and the server item).
    // FALSE when the document has no URL: the program then ends itself; a refused prompt throws the OLE
    // exception OLEOBJ_S_INVALIDVERB.
    BOOL EnsureURL();
    void ConnectOnFirstShow();
    void DisconnectIfConnected();

    // Save To Tessaly: saves the document under a new temporary name in the "IncomingPath" folder (so
    // that OnSaveDocument writes its record and broadcasts), with the wait box and the wait cursor, and
    // keeps them a second longer. A failed save is only traced; a folder where no file can be made is
    // reported.
    void SaveToAddressBook();

    const CDocHeader& GetHeader() const { return m_header; }
    BOOL IsUserChanged() const { return m_bUserChanged; }

protected:
    COleServerItem* OnGetEmbeddedItem() override;

    afx_msg void OnUpdateFileCommand(CCmdUI* pCmdUI);
    // Send: mails a reference to the document (its header in a compound file of the program's class)
    // through the mail system. Enabled as the class library's rule says; then, when mail is available,
    // only while the document has a URL.
    afx_msg void OnFileSendMail();
    afx_msg void OnUpdateFileSendMail(CCmdUI* pCmdUI);
    afx_msg void OnViewToolbars();
    afx_msg void OnUpdateViewToolbars(CCmdUI* pCmdUI);

public:
    CDocStatus m_status;
    CSize m_sizeItemExtent{6000, 6000}; // HIMETRIC
    BOOL m_bConnected = FALSE;
    BOOL m_bInIncomingFolder = FALSE;
    CString m_strIncomingPath;
    BOOL m_bUserChanged = FALSE;
    BOOL m_bPromptOnAnyChange = TRUE;
    BOOL m_bViewsShownInPlace = FALSE;
    CDocHeader m_header; // value, URL, host and title as last stored or loaded
    // The transfer summary window, not owned: it deletes itself when its window goes, and this then reads
    // null.
    CWeakRef<CSummaryWnd> m_pSummaryWnd;

    DECLARE_MESSAGE_MAP()
};

// How a document destroys its transfer summary window with itself. The summary window builds on the
// document (framework/Summary), so it hands this in when one is made; before that no document has one.
void SetSummaryWndDestroyer(void (*pfnDestroy)(CSummaryWnd* pWnd));
