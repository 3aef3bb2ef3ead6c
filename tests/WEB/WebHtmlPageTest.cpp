// HTML and plain-text pages in the browser: fetched from nginx or read from disk, they become the current
// page's element, drawn by the web view with their background and text where the layout put them; the
// title bar shows the page's title, the status bar the link under the pointer, a click follows the link
// and Previous Page returns.
#include "WEB/HtmlPage.h"
#include "WEB/Url.h"
#include "WEB/WebApp.h"
#include "WEB/WebDoc.h"
#include "WEB/WebView.h"
#include "WEB/res/WebResources.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/suitelibs/ComboBar.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Tests drive a running browser application and judge it by what a user could see: window title,
// status text, message boxes, clipboard and pixels grabbed from the screen. SetUp writes the two
// pages below into the server's document root and starts the server; a test then calls Open, waits
// with WaitForPage, and only after that looks at the page's items. FindRun and RunRect turn a
// piece of page text into a client rectangle, which the pixel checks and the simulated mouse both
// use. The texts and colours here are repeated in the tests' expectations, so they have to change
// together.
const char kPage[] = "<HTML><HEAD><TITLE>Orchard Notes</TITLE></HEAD>\n"
                     "<BODY BGCOLOR=\"#FFFFC0\" TEXT=\"#000080\" LINK=\"#C00000\">\n"
                     "<H1>Orchard Notes</H1>\n"
                     "<P>Apples and pears.\n"
                     "<UL><LI>Bramley<LI>Conference</UL>\n"
                     "<PRE>row  tree\n1    apple</PRE>\n"
                     "<P><A HREF=\"second.html\">Second page</A>\n"
                     "</BODY></HTML>\n";
// The title differs from the heading, so a window title of "Second Page" can only have come from
// the TITLE element.
const char kSecond[] = "<TITLE>Second Page</TITLE><H2>Second</H2><A HREF=\"page.html\">Back</A>";
// These three repeat the BGCOLOR, TEXT and LINK attributes of kPage.
const COLORREF kBackground = RGB(0xFF, 0xFF, 0xC0);
const COLORREF kText = RGB(0x00, 0x00, 0x80);
const COLORREF kLink = RGB(0xC0, 0x00, 0x00);

// Each channel may differ by up to 59, which accepts glyph pixels slightly blended with the
// background. A pixel of (40, 40, 150) still counts as kText (0, 0, 128), while one halfway to the
// background, about (127, 127, 160), does not. kText and kLink stay apart because their red values
// differ by 192.
bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 60 && std::abs(GetGValue(a) - GetGValue(b)) < 60 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 60;
}

class WebHtmlPageTest : public IsolatedTest {
protected:
    // An assertion that fails here keeps the test body from running, so the tests use m_pDoc and
    // m_pView without checking them again.
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        ASSERT_TRUE(m_pApp->Start());
        m_pDoc = m_pApp->GetDoc();
        m_pView = m_pApp->GetView();
        ASSERT_NE(m_pDoc, nullptr);
        ASSERT_NE(m_pView, nullptr);
        // Shown grabs pixels from the screen, so the frame has to be visible.
        m_pApp->m_pMainWnd->ShowWindow(SW_SHOW);
        // Boxes recorded during start-up are dropped, because the tests count from zero.
        m_boxes.Clear();
        // The temporary stream is closed at the end of the statement, so the file is completely
        // written before the server starts.
        std::ofstream(m_nginx.GetDocRoot() / "page.html", std::ios::binary) << kPage;
        std::ofstream(m_nginx.GetDocRoot() / "second.html", std::ios::binary) << kSecond;
        ASSERT_TRUE(m_nginx.Start()) << m_nginx.GetError();
    }
    // This runs before the fixture's members are destroyed, so the message box recorder and the
    // server still exist while the application closes.
    void TearDown() override { CTestWebApp::Close(m_pApp); }

    // The document takes ownership of the URL object. A failed assertion leaves only this helper
    // and not the calling test. The page need not be loaded on return, so callers go on with
    // WaitForPage.
    void Open(const std::string& strUrl) {
        auto pUrl = std::make_unique<CUrl>(strUrl.c_str());
        ASSERT_TRUE(pUrl->IsValid()) << strUrl;
        m_pDoc->OpenURL(std::move(pUrl), FALSE, CString());
    }
    // The current page, once it is the one of the URL and has all its data.
    CHtmlPage* WaitForPage(const std::string& strUrl) {
        CHtmlPage* pPage = nullptr;
        const CUrl wanted(strUrl.c_str());
        // The wanted URL goes through CUrl too, so both sides of the comparison have the form that
        // CUrl gives them. GetText may be null, from which a std::string must not be built.
        const std::string strWanted = wanted.GetText() ? wanted.GetText() : "";
        PumpUntil(
            [&] {
                // The current object is looked up anew in each round, since loading can replace
                // it. The cast gives null for an element that is not an HTML page.
                CWebObject* pCurrent = m_pDoc->GetCurrent();
                pPage = pCurrent ? dynamic_cast<CHtmlPage*>(pCurrent->m_pElement.get()) : nullptr;
                // The test of pPage comes first because it also proves that pCurrent is not null
                // before its URL is read.
                return pPage && !m_pDoc->GetPending() && pCurrent->GetUrl()->GetText() == strWanted &&
                       pPage->IsComplete();
            },
            20000);
        return pPage;
    }
    // Gives the title's bytes as the window holds them, which the Windows-1252 test compares with
    // the Unicode title of the Qt widget.
    std::string WindowTitle() {
        CString strTitle;
        m_pApp->m_pMainWnd->GetWindowText(strTitle);
        return std::string(strTitle);
    }
    // The view as the screen shows it, after a paint of all of it.
    QImage Shown() {
        // RDW_UPDATENOW paints before the call returns; otherwise the grab below could pick up old
        // contents.
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        QWidget* pView = WidgetFromHwnd(m_pView->m_hWnd);
        QWidget* pTop = pView ? pView->window() : nullptr;
        // Without a widget the caller gets a null image and has to check for it before reading
        // pixels.
        if (!pTop)
            return QImage();
        const QImage image = pTop->screen()->grabWindow(pTop->winId()).toImage();
        // The grab covers the whole top-level window, so the view is cut out of it. If the view
        // starts at (0, 80), its client point (2, 2) is taken from (2, 82) and ends up at (2, 2)
        // of the result. This counts one image pixel for each widget unit.
        const QPoint origin = pView->mapTo(pTop, QPoint(0, 0));
        return image.copy(origin.x(), origin.y(), pView->width(), pView->height());
    }
    static COLORREF At(const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return RGB(c.red(), c.green(), c.blue());
    }
    // Counts the pixels near the colour. The right and bottom edges are excluded, so a rectangle 4
    // wide and 16 high tests 64 pixels. Points outside the image count as no ink, and valid() has
    // to come before At, which needs a position inside.
    static int InkIn(const QImage& image, const CRect& r, COLORREF cr) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += image.valid(x, y) && Near(At(image, x, y), cr);
        return n;
    }
    // The client rectangle of a text run, measured as the page measures it.
    CRect RunRect(CHtmlPage& page, int i) {
        const LayoutItem& item = page.GetItem(i);
        CTestPageView measure(10, 10);
        // The run's text is taken by its length, not up to a terminating zero.
        const int cx =
            TextWidth(measure.DC(), item.size, item.flags, std::string(page.GetText(item), item.length));
        const CFontMetrics m = MeasureFont(measure.DC(), item.size, item.flags);
        // Items are placed in page coordinates: an item at y 500 with the view scrolled by 300
        // stands at client y 200. Only the vertical scroll is taken off.
        const int y = item.y - m_pView->GetScrollY();
        return CRect(item.x, y, item.x + cx, y + m.nHeight);
    }
    // The first item whose text begins with the text.
    int FindRun(CHtmlPage& page, const char* pszText) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. When
        // several runs share the prefix, the first in item order wins.
        for (int i = 0; i < page.GetItemCount(); ++i)
            if (std::string(page.GetItemText(i)).rfind(pszText, 0) == 0)
                return i;
        // Callers check for -1 before they pass the index to RunRect.
        return -1;
    }

    // Declared before m_pApp and therefore destroyed after it.
    CMessageBoxRecorder m_boxes;
    CNginxServer m_nginx{m_env.Root() / "site"};
    std::unique_ptr<CTestWebApp> m_pApp;
    // Both pointers come from the application and are of use only between SetUp and TearDown.
    CWebDoc* m_pDoc = nullptr;
    CWebView* m_pView = nullptr;
};

TEST_F(WebHtmlPageTest, APageFromTheServerIsShownWithItsTitleBackgroundAndText) {
    const std::string strUrl = m_nginx.GetUrl("/page.html");
    Open(strUrl);
    CHtmlPage* pPage = WaitForPage(strUrl);
    ASSERT_NE(pPage, nullptr) << "the page did not become the current page's element";
    EXPECT_FALSE(pPage->m_bPlainText);
    EXPECT_EQ(WindowTitle(), "Orchard Notes - web");
    EXPECT_EQ(m_pDoc->GetCurrent()->m_crBackground, kBackground);
    // The title that arrived went into the history, and the URL box still shows the page.
    EXPECT_EQ(std::string(m_pApp->GetProfileString("History List", "Title0", "")), "Orchard Notes");
    CComboBar* pCombo = m_pApp->GetComboBar();
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(std::string(pCombo->GetEditText()), strUrl);
    // So it does for a URL typed into the box.
    const std::string strSecond = m_nginx.GetUrl("/second.html");
    // The box is filled and its entry handler called directly, without key events.
    pCombo->SetEditText(strSecond.c_str());
    pCombo->OnEntered(strSecond.c_str(), -1);
    ASSERT_NE(WaitForPage(strSecond), nullptr);
    // The newest page stands at index 0: the same key held "Orchard Notes" before this load.
    EXPECT_EQ(std::string(m_pApp->GetProfileString("History List", "Title0", "")), "Second Page");
    EXPECT_EQ(std::string(pCombo->GetEditText()), strSecond);
    Open(strUrl);
    // The pointer is fetched again, because the one from the first load belongs to a page that has
    // since been replaced.
    pPage = WaitForPage(strUrl);
    ASSERT_NE(pPage, nullptr);

    const QImage image = Shown();
    ASSERT_FALSE(image.isNull());
    CRect client;
    m_pView->CWnd::GetClientRect(&client);
    // This point and the next lie beside the text, near the right edge and in the top left corner,
    // so the exact background colour is expected and not merely a near one.
    EXPECT_EQ(At(image, client.right - 30, 60), kBackground);
    EXPECT_EQ(At(image, 2, 2), kBackground);
    // The two PRE lines must be separate runs that keep their repeated spaces, and the link must
    // have its own colour instead of the text's.
    struct {
        const char* pszRun;
        COLORREF cr;
    } runs[] = {{"Orchard Notes", kText}, {"Apples and pears.", kText}, {"Bramley", kText},
                {"Conference", kText},    {"row  tree", kText},         {"1    apple", kText},
                {"Second page", kLink}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.pszRun);
        const int i = FindRun(*pPage, r.pszRun);
        ASSERT_GE(i, 0) << DumpItems(*pPage);
        const CRect rect = RunRect(*pPage, i);
        EXPECT_GT(InkIn(image, rect, r.cr), 3) << DescribeItem(*pPage, i);
        // Nothing of it stands to the right of where the layout ended the run.
        EXPECT_EQ(InkIn(image, CRect(rect.right + 2, rect.top, rect.right + 6, rect.bottom), r.cr), 0)
            << DescribeItem(*pPage, i);
    }
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebHtmlPageTest, ALinkShowsInTheStatusBarAndAClickFollowsItAndPreviousReturns) {
    const std::string strUrl = m_nginx.GetUrl("/page.html");
    Open(strUrl);
    CHtmlPage* pPage = WaitForPage(strUrl);
    ASSERT_NE(pPage, nullptr);
    (void)Shown();
    const int nLink = FindRun(*pPage, "Second");
    ASSERT_GE(nLink, 0);
    // The centre, in client coordinates, serves both the pointer move and the click.
    const CPoint point = RunRect(*pPage, nLink).CenterPoint();

    // The view asks for the cursor where the pointer is, as the system does before each move.
    // The pointer moves over the view without a button, as Qt delivers it.
    QWidget* pViewWidget = WidgetFromHwnd(m_pView->m_hWnd);
    ASSERT_NE(pViewWidget, nullptr);
    auto MoveTo = [&](CPoint p) {
        POINT screen = p;
        // The conversion works in place on a copy, since the event needs the client position as
        // well as the screen position.
        m_pView->ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        QMouseEvent move(QEvent::MouseMove, QPointF(p.x, p.y), QPointF(screen.x, screen.y), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the status text can be checked directly after
        // MoveTo.
        QCoreApplication::sendEvent(pViewWidget, &move);
    };
    MoveTo(point);
    // The status bar shows the HREF as the page wrote it, not the resolved URL.
    EXPECT_EQ(std::string(m_pDoc->GetStatus().m_strText), "second.html");
    MoveTo(CPoint(point.x, point.y + 100));
    EXPECT_EQ(std::string(m_pDoc->GetStatus().m_strText), "");

    // The pointer was last moved 100 pixels below the link, so the click has to be located by the
    // coordinates in the message.
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    const std::string strSecond = m_nginx.GetUrl("/second.html");
    ASSERT_NE(WaitForPage(strSecond), nullptr) << "the click did not follow the link";
    EXPECT_EQ(WindowTitle(), "Second Page - web");
    // The log shows that the page was really requested from the server and answered with 200.
    EXPECT_NE(m_nginx.GetAccessLog().find("GET /second.html HTTP/1.0 200"), std::string::npos)
        << m_nginx.GetAccessLog();
    EXPECT_EQ(m_pView->GetScrollY(), 0);

    m_pApp->m_pMainWnd->SendMessage(WM_COMMAND, ID_PREVIOUS_PAGE, 0);
    ASSERT_NE(WaitForPage(strUrl), nullptr) << "Previous Page did not return";
    EXPECT_EQ(WindowTitle(), "Orchard Notes - web");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// The page is seen whole: the menu bar on top, the tool bars below it, then the view, then the status bar,
// however often the frame is laid out again (a click, a new menu bar, a scroll).
TEST_F(WebHtmlPageTest, TheViewLiesBetweenTheBarsAndTheStatusBar) {
    const std::string strUrl = m_nginx.GetUrl("/page.html");
    Open(strUrl);
    ASSERT_NE(WaitForPage(strUrl), nullptr);
    QWidget* pView = WidgetFromHwnd(m_pView->m_hWnd);
    ASSERT_NE(pView, nullptr);
    QWidget* pTop = pView->window();
    // An assertion that fails in here ends only this check; the later ones still run.
    auto Check = [&](const char* pszAfter) {
        SCOPED_TRACE(pszAfter);
        // The condition is never true, so events are handled for the whole time given and pending
        // layout can settle.
        PumpUntil([] { return false; }, 50);
        const QRect view(pView->mapTo(pTop, QPoint(0, 0)), pView->size());
        ASSERT_NE(pTop->findChild<QMenuBar*>(), nullptr);
        // QRect::bottom() is the last row inside, hence the + 1: a menu bar at 0 with height 24
        // has bottom 23, and a tool bar may start at 24. Without a visible menu bar the limit
        // stays 0.
        int nBarsBottom = 0;
        for (const QMenuBar* p : pTop->findChildren<QMenuBar*>())
            if (p->isVisible())
                nBarsBottom = std::max(nBarsBottom, p->geometry().bottom() + 1);
        for (const QToolBar* p : pTop->findChildren<QToolBar*>()) {
            if (!p->isVisible())
                continue;
            EXPECT_GE(p->geometry().top(), nBarsBottom) << "a tool bar lies under the menu bar";
        }
        for (const QToolBar* p : pTop->findChildren<QToolBar*>()) {
            if (p->isVisible()) {
                EXPECT_GE(view.top(), p->geometry().bottom() + 1) << "the view lies under a tool bar";
            }
        }
        for (const QStatusBar* p : pTop->findChildren<QStatusBar*>()) {
            if (p->isVisible()) {
                // A status bar starting at row 460 allows the view's last row to be at most 459.
                EXPECT_LE(view.bottom(), p->geometry().top() - 1) << "the view lies under the status bar";
            }
        }
    };
    Check("the page shown");
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    CRect rect;
    m_pApp->m_pMainWnd->GetClientRect(&rect);
    m_pApp->m_pMainWnd->DrawMenuBar();
    Check("a click and a new menu bar");
    m_pView->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    Check("a page down");
}

// Edit > Find opens the find dialog, which behaves as a modal one; its text is found on the page and
// selected, Find Next goes on from there, and Edit > Copy puts the selection on the clipboard.
TEST_F(WebHtmlPageTest, FindSelectsTheTextAndFindNextAndCopyGoOnFromThere) {
    const std::string strUrl = m_nginx.GetUrl("/page.html");
    Open(strUrl);
    CHtmlPage* pPage = WaitForPage(strUrl);
    ASSERT_NE(pPage, nullptr);
    (void)Shown();
    CWnd* pMain = m_pApp->m_pMainWnd;
    struct {
        const char* pszText;
        DWORD dwFlags;           // 0: the dialog is cancelled
        UINT nCommand;           // ID_EDIT_FIND for the dialog, else Find Next
        const char* pszSelected; // null: the not-found message
    } steps[] = {
        {"e", FR_DOWN, ID_EDIT_FIND, "e"},         // "Orchard Notes"
        {"e", FR_DOWN, ID_EDIT_FIND_NEXT, "e"},    // "Apples"
        {"PEARS", FR_DOWN, ID_EDIT_FIND, "pears"}, // without case
        {"PEARS", FR_DOWN | FR_MATCHCASE, ID_EDIT_FIND, nullptr},
        {"tree", 0, ID_EDIT_FIND, nullptr}, // cancelled: nothing searched, nothing said
        {"row  tree", FR_DOWN, ID_EDIT_FIND, "row  tree"},
        {"row  tree", FR_DOWN, ID_EDIT_FIND_NEXT, nullptr},
    };
    int nBoxes = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszText);
        // A fresh recorder for each step lets the dialog count below be exactly 1.
        CCommonDialogRecorder dialogs;
        if (step.nCommand == ID_EDIT_FIND) {
            // The answer is queued before the command is sent, so that it is there when the dialog
            // opens.
            if (step.dwFlags)
                dialogs.QueueFind(step.pszText, step.dwFlags);
            else
                dialogs.QueueCancel();
        }
        m_pView->SendMessage(WM_COMMAND, step.nCommand, 0);
        if (step.nCommand == ID_EDIT_FIND) {
            // The command returns while the dialog is still open; its answer is taken only when
            // events are pumped below.
            EXPECT_FALSE(pMain->IsWindowEnabled()) << "the browser takes input while the dialog is open";
            ASSERT_TRUE(
                PumpUntil([&] { return dialogs.GetPendingAnswers() == 0 && pMain->IsWindowEnabled(); }));
            ASSERT_EQ(dialogs.GetCount(), 1);
            EXPECT_EQ(dialogs.GetLast().nKind, CommonDialogRecord::kFind);
        }
        PumpUntil([] { return false; }, 50);
        // A cancelled step also has no expected selection, so its zero flags send it to the other
        // branch, where the number of boxes must not change. The count goes to 1 at the
        // case-sensitive "PEARS", stays there for the cancelled step and reaches 2 when no second
        // "row  tree" is found.
        if (!step.pszSelected && step.dwFlags) {
            ASSERT_EQ(m_boxes.GetCount(), ++nBoxes);
            EXPECT_EQ(std::string(m_boxes.GetLast().strText),
                      "The string '" + std::string(step.pszText) + "' was not found.");
        } else {
            EXPECT_EQ(m_boxes.GetCount(), nBoxes);
            if (step.pszSelected) {
                EXPECT_EQ(std::string(pPage->GetSelectedText()), step.pszSelected);
            }
        }
    }
    // The selection of the last match, copied.
    m_pView->SendMessage(WM_COMMAND, ID_EDIT_FIND_NEXT, 0);
    PumpUntil([] { return false; }, 50);
    ASSERT_EQ(std::string(pPage->GetSelectedText()), "row  tree");
    // The find commands went to the view, but this goes to the main window, which has to pass it
    // on to where the selection is.
    pMain->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "row  tree");
}

TEST_F(WebHtmlPageTest, PlainTextAndLocalFilesBecomePagesOfTheirKind) {
    // The text looks like markup on purpose: a page wrongly read as HTML would lose the tags from
    // its first run.
    std::ofstream(m_nginx.GetDocRoot() / "notes.txt", std::ios::binary) << "<B>not bold</B>\n  two spaces\n";
    const fs::path local = m_env.TempDir() / "local.txt";
    std::ofstream(local, std::ios::binary) << "<I>as written</I>\n";
    const fs::path localHtml = m_env.TempDir() / "local.htm";
    std::ofstream(localHtml, std::ios::binary) << "<TITLE>Local</TITLE><I>read as markup</I>";
    // Only beginnings are compared, because a page without a TITLE shows its URL, and that
    // contains the test's own server address or temporary path.
    struct {
        std::string strUrl;
        BOOL bPlainText;
        const char* pszTitleStart; // the window title begins with it
        const char* pszFirstRun;
    } cases[] = {
        {m_nginx.GetUrl("/notes.txt"), TRUE, "http://", "<B>not"},
        {"file:///" + AfxWindowsPath(local.string()), TRUE, "file:", "<I>as"},
        {"file:///" + AfxWindowsPath(localHtml.string()), FALSE, "Local - web", "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strUrl);
        Open(c.strUrl);
        CHtmlPage* pPage = WaitForPage(c.strUrl);
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->m_bPlainText, c.bPlainText);
        EXPECT_EQ(WindowTitle().rfind(c.pszTitleStart, 0), 0u) << WindowTitle();
        // Guards the access to item 0 below.
        ASSERT_GT(pPage->GetItemCount(), 0);
        EXPECT_EQ(std::string(pPage->GetItemText(0)).rfind(c.pszFirstRun, 0), 0u) << DumpItems(*pPage);
    }
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// A hex escape takes in every hex digit that follows it, so when these strings are edited, no
// digit or letter from a to f may stand directly behind one.
TEST_F(WebHtmlPageTest, BytesThatAreNotUtf8AreShownAsWindows1252) {
    // A Windows-1252 page: the title's bytes stay as they came, and the screen shows them as that code page.
    std::ofstream(m_nginx.GetDocRoot() / "menu.html", std::ios::binary)
        << "<TITLE>Caf\xe9 Cr\xe8me</TITLE><P>\x93quoted\x94 and caf\xe9 \x80 5";
    const std::string strUrl = m_nginx.GetUrl("/menu.html");
    Open(strUrl);
    CHtmlPage* pPage = WaitForPage(strUrl);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(WindowTitle(), "Caf\xe9 Cr\xe8me - web");
    // The widget's title is Unicode: the single byte E9 has become U+00E9, which is two bytes in
    // the UTF-8 text compared here.
    EXPECT_EQ(WidgetFromHwnd(m_pApp->m_pMainWnd->m_hWnd)->windowTitle().toStdString(),
              "Caf\u00e9 Cr\u00e8me - web");
    // The separator makes the run boundaries visible, so the expected text with its single bar at
    // the end also demands that the paragraph is one run.
    std::string strRuns;
    for (int i = 0; i < pPage->GetItemCount(); ++i)
        strRuns += std::string(pPage->GetItemText(i)) + "|";
    EXPECT_EQ(strRuns, "\x93quoted\x94 and caf\xe9 \x80 5|");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

} // namespace
