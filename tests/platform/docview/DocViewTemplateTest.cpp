// The single-document template with real frames and views: creation, reuse, titles, closing and routing.
#include "tests/platform/docview/DocViewSupport.h"

#include "platform/docview/RecentFileList.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace docview_test;

namespace {

// Drives a real template, frame, view and document through the application object and checks what
// is left after each command. The fixture registers the strings, hands a template to the
// application and makes a folder for note files; a recorder answers message boxes from a queue, so
// answers are queued before the call that asks. One document and one frame serve successive files,
// which is why many checks compare pointers. Teardown destroys the main window and expects the
// live document count to be back at zero.
const std::string kHelloBytes = std::string("\x05hello\x04\x03\x02\x01", 10);

class DocViewTemplateTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // The strings have to be registered before the template looks up IDR_NOTE.
        RegisterNoteStrings();
        // The log is shared by the whole process and may still hold entries of an earlier test.
        Log().clear();
        m_pTemplate = new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CMemoDoc), RUNTIME_CLASS(CMemoFrame),
                                             RUNTIME_CLASS(CMemoView));
        m_app.AddDocTemplate(m_pTemplate);
        m_folder = m_env.Root() / "docs";
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        // Destroying the frame takes the view and the document with it, which the count below
        // relies on.
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        EXPECT_EQ(LiveDocuments(), 0);
    }
    CString Win(const char* pszName) const { return AfxWindowsPath((m_folder / pszName).string()).c_str(); }
    void WriteFile(const char* pszName, const std::string& bytes) const {
        std::ofstream out(m_folder / pszName, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Null both when there is no main window and when it is of another class.
    CMemoFrame* Frame() const { return dynamic_cast<CMemoFrame*>(m_app.m_pMainWnd); }
    CString FrameText() const {
        CString strText;
        if (CMemoFrame* pFrame = Frame())
            pFrame->GetWindowText(strText);
        return strText;
    }

    CMemoApp m_app;
    CMessageBoxRecorder m_boxes;
    CSingleDocTemplate* m_pTemplate = nullptr; // owned by the application
    std::filesystem::path m_folder;
};

TEST_F(DocViewTemplateTest, TheDocumentStringsSplitIntoTheirFields) {
    struct Case {
        CDocTemplate::DocStringIndex index;
        const char* pszText;
    };
    const Case cases[] = {
        {CDocTemplate::windowTitle, "Notes"},
        {CDocTemplate::docName, "Note"},
        {CDocTemplate::fileNewName, "Note"},
        {CDocTemplate::filterName, "Note Files (*.note)"},
        {CDocTemplate::filterExt, ".note"},
        {CDocTemplate::regFileTypeId, "Orvanta.Note"},
        {CDocTemplate::regFileTypeName, "Orvanta Note"},
    };
    for (const Case& c : cases) {
        CString strText;
        EXPECT_TRUE(m_pTemplate->GetDocString(strText, c.index));
        EXPECT_EQ(strText, c.pszText);
    }
    // A template without a string has no fields.
    CSingleDocTemplate bare(4711, RUNTIME_CLASS(CMemoDoc), RUNTIME_CLASS(CMemoFrame),
                            RUNTIME_CLASS(CMemoView));
    // Starting with text shows that a failed lookup also empties the string.
    CString strText = "x";
    EXPECT_FALSE(bare.GetDocString(strText, CDocTemplate::filterExt));
    EXPECT_EQ(strText, "");
}

TEST_F(DocViewTemplateTest, FileNewCreatesTheFrameTheViewAndTheDocument) {
    // With no handler info passed, OnCmdMsg runs the handler instead of only finding it.
    m_app.OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    CMemoFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr);
    auto* pView = dynamic_cast<CMemoView*>(pFrame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    CMemoDoc* pDoc = pView->GetDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
    EXPECT_EQ(pDoc->GetDocTemplate(), m_pTemplate);
    EXPECT_EQ(pView->GetParentFrame(), pFrame);
    EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(pView->m_nInitialUpdates, 1);
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_EQ(pDoc->GetTitle(), "Note");
    EXPECT_EQ(FrameText(), "Note - Notes");
    POSITION pos = pDoc->GetFirstViewPosition();
    EXPECT_EQ(pDoc->GetNextView(pos), pView);
    // A null position after the first view means the document has exactly one.
    EXPECT_EQ(pos, nullptr);

    // The view paints through OnDraw.
    pView->m_nDraws = 0;
    pView->Invalidate();
    // Invalidate only marks the view for painting, so messages have to be pumped until OnDraw is
    // called.
    EXPECT_TRUE(PumpUntil([&] { return pView->m_nDraws > 0; }));

    // Views hear of changes, except the one that made them.
    pDoc->UpdateAllViews(nullptr);
    EXPECT_EQ(pView->m_nUpdates, 2); // the initial update went through OnUpdate too
    // The view is the sender here and is skipped, so its count stays at 2.
    pDoc->UpdateAllViews(pView);
    EXPECT_EQ(pView->m_nUpdates, 2);
}

TEST_F(DocViewTemplateTest, OpeningAFileReusesTheDocumentAndItsFrame) {
    char szKey[] = "Brelmont\\Orvanta\\CurrentVersion";
    // The key is set first because the recent file list is loaded from the profile under it.
    m_app.SetRegistryKey(szKey);
    m_app.LoadStdProfileSettings(4);
    WriteFile("a.note", kHelloBytes);
    // A null path makes an untitled document, and its frame is the one the file opened below has
    // to reuse.
    CDocument* pFirst = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pFirst, nullptr);
    CMemoFrame* pFrame = Frame();

    CDocument* pOpened = m_app.OpenDocumentFile(Win("a.note"));
    ASSERT_EQ(pOpened, pFirst);
    EXPECT_EQ(Frame(), pFrame);
    auto* pDoc = static_cast<CMemoDoc*>(pOpened);
    EXPECT_EQ(pDoc->m_strText, "hello");
    EXPECT_EQ(pDoc->GetPathName(), Win("a.note"));
    EXPECT_EQ(FrameText(), "a.note - Notes");
    EXPECT_EQ((*m_app.m_pRecentFileList)[0], Win("a.note"));
    // One initial update came from the new document and one from the opened file, both on the same
    // view.
    EXPECT_EQ(static_cast<CMemoView*>(pFrame->GetActiveView())->m_nInitialUpdates, 2);

    // The open document of that path is the answer for the same path again.
    EXPECT_EQ(m_app.OpenDocumentFile(Win("A.NOTE")), pDoc);
    // "A.NOTE" found the open "a.note", so paths are matched without regard to case and no message
    // appeared.
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(DocViewTemplateTest, AnUnreadableFileLeavesAnEmptyNewDocumentBehind) {
    WriteFile("a.note", kHelloBytes);
    // Seven of the ten bytes: the length byte 5, the text "hello" and one byte of the four-byte
    // number. The text loads, then the read of the number runs out of data.
    WriteFile("bad.note", kHelloBytes.substr(0, 7));
    CDocument* pDoc = m_app.OpenDocumentFile(Win("a.note"));
    ASSERT_NE(pDoc, nullptr);

    EXPECT_EQ(m_app.OpenDocumentFile(Win("bad.note")), nullptr);
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetLast().strText, "Unexpected file format.");
    auto* pNote = dynamic_cast<CMemoDoc*>(Frame()->GetActiveDocument());
    ASSERT_EQ(pNote, pDoc);
    // The load had already replaced the old contents, so the document is emptied and becomes
    // untitled instead of keeping half a file.
    EXPECT_EQ(pNote->m_strText, "");
    EXPECT_EQ(pNote->GetPathName(), "");
    // Were it still marked as modified, the next open would ask about saving it.
    EXPECT_FALSE(pNote->IsModified());
    EXPECT_EQ(pNote->GetTitle(), "Note");

    // A file that is not there keeps the open document as it is.
    m_boxes.Clear();
    ASSERT_EQ(m_app.OpenDocumentFile(Win("a.note")), pDoc);
    EXPECT_EQ(m_app.OpenDocumentFile(Win("gone.note")), nullptr);
    EXPECT_EQ(m_boxes.GetCount(), 1);
    // Unlike the truncated file, a missing one fails before the contents are deleted, so text and
    // path both survive.
    EXPECT_EQ(pNote->m_strText, "hello");
    EXPECT_EQ(pNote->GetPathName(), Win("a.note"));
}

TEST_F(DocViewTemplateTest, TheFirstOpenOfAnUnreadableFileCreatesNoWindow) {
    // The length byte promises five characters but only "he" follows, so even the text cannot be
    // read.
    WriteFile("bad.note", kHelloBytes.substr(0, 3));
    EXPECT_EQ(m_app.OpenDocumentFile(Win("bad.note")), nullptr);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    // With no earlier document to fall back on, the one made for this open is deleted again.
    EXPECT_EQ(LiveDocuments(), 0);
    EXPECT_EQ(m_boxes.GetCount(), 1);
}

TEST_F(DocViewTemplateTest, ClosingTheFrameAsksAboutChanges) {
    ASSERT_NE(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    auto* pDoc = static_cast<CMemoDoc*>(Frame()->GetActiveDocument());
    pDoc->m_strText = "changed";
    // Writing the member directly does not mark the document as changed, and without the flag no
    // question would be asked.
    pDoc->SetModifiedFlag();

    // The box opens inside SendMessage, so its answer has to be waiting. Cancel stops the close
    // with the frame and document intact.
    m_boxes.QueueAnswer(IDCANCEL);
    Frame()->SendMessage(WM_CLOSE);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(LiveDocuments(), 1);
    EXPECT_EQ(m_boxes.GetLast().strText, "Save changes to Note?");

    // No discards the changes, and the frame, its view and the document are gone when SendMessage
    // returns.
    m_boxes.QueueAnswer(IDNO);
    Frame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(LiveDocuments(), 0);
    EXPECT_EQ(m_boxes.GetCount(), 2);
}

TEST_F(DocViewTemplateTest, FileCloseEmptiesTheSingleDocumentAndFileNewStartsAgain) {
    ASSERT_NE(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    auto* pDoc = static_cast<CMemoDoc*>(Frame()->GetActiveDocument());
    pDoc->m_strText = "changed";
    pDoc->SetModifiedFlag();
    // File New on a modified document asks first; Cancel keeps it.
    m_boxes.QueueAnswer(IDCANCEL);
    m_app.OnFileNew();
    EXPECT_EQ(pDoc->m_strText, "changed");
    // No lets the reset go ahead: the same document object stays in the frame, emptied and
    // unmodified.
    m_boxes.QueueAnswer(IDNO);
    m_app.OnFileNew();
    EXPECT_EQ(Frame()->GetActiveDocument(), pDoc);
    EXPECT_EQ(pDoc->m_strText, "");
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(DocViewTemplateTest, CommandsRouteFromTheViewToTheDocumentToTheFrameToTheApplication) {
    ASSERT_NE(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    CMemoFrame* pFrame = Frame();
    struct Case {
        UINT nID;
        const char* pszHandler;
    };
    const Case cases[] = {
        {ID_VIEW_ONLY, "view:only"},
        {ID_DOC_ONLY, "doc:only"},
        {ID_FRAME_ONLY, "frame:only"},
        {ID_APP_ONLY, "app:only"},
        {ID_VIEW_AND_DOC, "view:view-and-doc"},
        {ID_DOC_AND_FRAME, "doc:doc-and-frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHandler);
        Log().clear();
        // As a menu or accelerator command reaches the frame.
        pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(c.nID, 0), 0);
        // Comparing the whole log proves that one handler ran and no other: for ID_DOC_AND_FRAME
        // the document answers and the frame's handler stays silent.
        EXPECT_EQ(Log(), std::vector<std::string>{c.pszHandler});
    }
    Log().clear();
    // No class on the route has a handler for this ID, so the command falls through to the end and
    // FALSE comes back.
    EXPECT_FALSE(pFrame->OnCmdMsg(33999, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(Log().empty());

    // The document's standard commands are reached through the frame.
    AFX_CMDHANDLERINFO info{};
    // Passing handler info makes OnCmdMsg only report who would handle the command. Nothing is
    // saved or closed, so the frame is still there for the next lookups.
    EXPECT_TRUE(pFrame->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, pFrame->GetActiveDocument());
    EXPECT_TRUE(pFrame->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(pFrame->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, &info));
}

TEST_F(DocViewTemplateTest, TheRecentFileCommandsOpenTheirEntryAndDropAFileThatIsGone) {
    char szKey[] = "Brelmont\\Orvanta\\CurrentVersion";
    m_app.SetRegistryKey(szKey);
    m_app.LoadStdProfileSettings(4);
    WriteFile("a.note", kHelloBytes);
    m_app.AddToRecentFileList(Win("a.note"));
    // The latest addition goes to the front, so gone.note is entry 0 and a.note entry 1.
    m_app.AddToRecentFileList(Win("gone.note"));

    // The first entry is gone: a message, no window, and the entry leaves the list.
    EXPECT_TRUE(m_app.OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_boxes.GetCount(), 1);
    // Removing the missing file moves a.note up from 1 to 0, so the same command ID opens it next.
    EXPECT_EQ((*m_app.m_pRecentFileList)[0], Win("a.note"));
    EXPECT_EQ((*m_app.m_pRecentFileList)[1], "");

    EXPECT_TRUE(m_app.OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr, nullptr));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(static_cast<CMemoDoc*>(Frame()->GetActiveDocument())->m_strText, "hello");
}

} // namespace
