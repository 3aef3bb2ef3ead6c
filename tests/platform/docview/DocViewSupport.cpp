// The document, view, frame and application that the document/view tests drive.
#include "tests/platform/docview/DocViewSupport.h"

#include "platform/gdi/DC.h"
#include "platform/kernel/Module.h"

namespace docview_test {

// Records which class handled a command by appending a "who:what" string to one log that the
// handlers share, so a test can send a command and read back the route it took. Two command IDs
// have handlers in two classes each, which makes the routing order visible. The log and the live
// document count are function statics that outlast a single test, so a test clears the log itself,
// while the count follows the document's constructor and destructor.
std::vector<std::string>& Log() {
    static std::vector<std::string> s_log;
    return s_log;
}

int& LiveDocuments() {
    static int s_nLive = 0;
    return s_nLive;
}

void RegisterNoteStrings() {
    // The newline-separated fields are read by position, so "Notes" is the window title and
    // ".note" the filter extension.
    static const ORV_STRINGENTRY kStrings[] = {
        {IDR_NOTE, "Notes\nNote\nNote\nNote Files (*.note)\n.note\nOrvanta.Note\nOrvanta Note"}};
    static const ORV_RESOURCE_TABLE kTable = {kStrings, 1, nullptr, 0};
    // The static initializer runs on the first call only, so repeated calls register nothing
    // twice.
    static HMODULE s_hModule = AfxRegisterResourceTable(&kTable);
    (void)s_hModule;
}

IMPLEMENT_DYNCREATE(CMemoDoc, CDocument)

BEGIN_MESSAGE_MAP(CMemoDoc, CDocument)
ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
ON_COMMAND(ID_DOC_AND_FRAME, OnDocAndFrame)
ON_COMMAND(ID_VIEW_AND_DOC, OnViewAndDoc)
END_MESSAGE_MAP()

CMemoDoc::CMemoDoc() {
    ++LiveDocuments();
}

CMemoDoc::~CMemoDoc() {
    --LiveDocuments();
}

void CMemoDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strText;
        // Throwing between the two fields leaves a half-written archive: the text is in, the
        // number is not.
        if (m_bFailWhileStoring)
            AfxThrowArchiveException(CArchiveException::generic);
        ar << m_dwNumber;
    } else {
        ar >> m_strText;
        ar >> m_dwNumber;
    }
}

// The same document object is reused for the next file, so old data has to go here. The failure
// switch is left as set.
void CMemoDoc::DeleteContents() {
    m_strText.Empty();
    m_dwNumber = 0;
}

void CMemoDoc::OnDocOnly() {
    Log().push_back("doc:only");
}
void CMemoDoc::OnDocAndFrame() {
    Log().push_back("doc:doc-and-frame");
}
void CMemoDoc::OnViewAndDoc() {
    Log().push_back("doc:view-and-doc");
}

IMPLEMENT_DYNCREATE(CMemoView, CView)

BEGIN_MESSAGE_MAP(CMemoView, CView)
ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
ON_COMMAND(ID_VIEW_AND_DOC, OnViewAndDoc)
END_MESSAGE_MAP()

void CMemoView::OnDraw(CDC* pDC) {
    if (pDC && pDC->GetSafeHdc())
        ++m_nDraws;
}
void CMemoView::OnInitialUpdate() {
    ++m_nInitialUpdates;
    // The base class goes on to OnUpdate, so one initial update also raises m_nUpdates.
    CView::OnInitialUpdate();
}
void CMemoView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    ++m_nUpdates;
    CView::OnUpdate(pSender, lHint, pHint);
}
void CMemoView::OnViewOnly() {
    Log().push_back("view:only");
}
void CMemoView::OnViewAndDoc() {
    Log().push_back("view:view-and-doc");
}

IMPLEMENT_DYNCREATE(CMemoFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMemoFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
ON_COMMAND(ID_DOC_AND_FRAME, OnDocAndFrame)
END_MESSAGE_MAP()

void CMemoFrame::OnFrameOnly() {
    Log().push_back("frame:only");
}
void CMemoFrame::OnDocAndFrame() {
    Log().push_back("frame:doc-and-frame");
}

BEGIN_MESSAGE_MAP(CMemoApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

BOOL CMemoApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD, BOOL, CDocTemplate*) {
    m_prompts.push_back(fileName);
    m_promptTitles.push_back(nIDSTitle);
    // Cancel leaves the caller's proposal untouched. An answer is not used up and serves later
    // prompts too.
    if (m_strPromptAnswer.IsEmpty())
        return FALSE;
    fileName = m_strPromptAnswer;
    return TRUE;
}

void CMemoApp::OnAppOnly() {
    Log().push_back("app:only");
}

} // namespace docview_test
