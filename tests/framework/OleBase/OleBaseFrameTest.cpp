// The in-place frame: the program's bars made through the application's hooks and docked in it without
// the File commands, and the document's own views hidden while the frame exists unless the document
// shows them in place.
#include "framework/OleBase/OleBaseFrame.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/CreateContext.h"
#include "platform/docview/View.h"
#include "platform/suitelibs/ToolBar.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

const UINT kImages[] = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                        ID_FILE_CLOSE, 32798,        32799};
// A default bar with every File command among the program's own.
const UINT kMain[] = {ID_FILE_NEW,  32798,           ID_FILE_OPEN,  0,
                      ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE, 32799};

class CTestApp : public COleBaseApp {
public:
    void GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) override {
        nBitmapID = 128;
        pButtons = kImages;
        nButtons = static_cast<int>(std::size(kImages));
    }
    void CreateDefaultToolBars() override {
        m_nBar = AddToolBar(kMain, static_cast<int>(std::size(kMain)), "Main", 0, nullptr);
    }
    void OnToolBarsLoaded() override { ++m_nLoaded; }

    int m_nBar = -2;
    int m_nLoaded = 0;
};

class CTestDoc : public COleBaseDoc {};

class CTestView : public CView {
public:
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}
};

// A frame of the document's own, owned by the test.
class COwnFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class OleBaseFrameTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestApp>();
        m_pApp->SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
    }
    // An in-place frame for the document, its window made as the server makes it; it deletes itself
    // when its window goes.
    COleBaseFrame* MakeFrame(COleBaseDoc* pDoc) {
        auto* pFrame = new COleBaseFrame;
        CCreateContext context;
        context.m_pCurrentDoc = pDoc;
        EXPECT_TRUE(
            pFrame->Create(nullptr, "", WS_POPUP, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &context));
        return pFrame;
    }

    std::unique_ptr<CTestApp> m_pApp;
};

TEST_F(OleBaseFrameTest, TheProgramsBarsComeInPlaceWithoutTheFileCommands) {
    CTestDoc doc;
    COleBaseFrame* pFrame = MakeFrame(&doc);
    ASSERT_TRUE(pFrame->OnCreateControlBars(pFrame, pFrame));
    EXPECT_EQ(m_pApp->m_nBar, 0);
    EXPECT_EQ(m_pApp->m_nLoaded, 1);
    EXPECT_EQ(m_pApp->m_pBarFrame, pFrame);
    EXPECT_EQ(m_pApp->GetToolBarArray(), &pFrame->m_toolBars);
    EXPECT_EQ(pFrame->m_pServerDoc, &doc);
    ASSERT_EQ(pFrame->m_toolBars.GetCount(), 1);
    CToolBar* pBar = pFrame->m_toolBars.GetToolBar(0);
    ASSERT_NE(pBar, nullptr);
    for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE})
        EXPECT_EQ(pBar->CommandToIndex(nID), -1) << nID;
    EXPECT_GE(pBar->CommandToIndex(32798), 0);
    EXPECT_GE(pBar->CommandToIndex(32799), 0);
    pFrame->DestroyWindow();
}

// The resize bar is the frame's visible child with the class library's id, and the frame is a drop target
// already when its window is made.
TEST_F(OleBaseFrameTest, TheFrameHasItsResizeBarAndDropTargetFromItsCreation) {
    CTestDoc doc;
    COleBaseFrame* pFrame = MakeFrame(&doc);
    CWnd* pBar = pFrame->GetDlgItem(59395);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar, &pFrame->m_wndResizeBar);
    EXPECT_EQ(pBar->GetParent(), pFrame);
    EXPECT_EQ(pBar->GetStyle() & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_FALSE(pFrame->m_dropTarget.Register(pFrame)) << "the frame's drop target was not registered";
    pFrame->DestroyWindow();
}

TEST_F(OleBaseFrameTest, TheDocumentsOwnViewsHideWhileTheFrameExists) {
    struct Case {
        BOOL bViewsShownInPlace;
        BOOL bVisibleInPlace;
    };
    for (const Case& c : {Case{FALSE, FALSE}, Case{TRUE, TRUE}}) {
        SCOPED_TRACE(c.bViewsShownInPlace);
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE; // the test owns it
        doc.m_bViewsShownInPlace = c.bViewsShownInPlace;
        COwnFrame own;
        ASSERT_TRUE(own.Create(nullptr, "Own", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        CTestView view;
        ASSERT_TRUE(
            view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &own, 1, nullptr));
        doc.AddView(&view);
        COleBaseFrame* pFrame = MakeFrame(&doc);
        EXPECT_EQ((view.GetStyle() & WS_VISIBLE) != 0, c.bVisibleInPlace != FALSE);
        pFrame->DestroyWindow();
        EXPECT_NE(view.GetStyle() & WS_VISIBLE, 0u) << "the view is shown again when the frame goes";
        doc.RemoveView(&view);
        view.DestroyWindow();
        own.DestroyWindow();
    }
}

} // namespace
