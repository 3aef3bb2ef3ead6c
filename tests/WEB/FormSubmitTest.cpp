// Tests of the form controls with their windows and of submission: what a recording peer receives for
// a table of control sets, the encoding, reset, radio groups, sizes and the image button's point.
#include "WEB/FormElement.h"
#include "WEB/HtmlPage.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/user/Wnd.h"
#include "tests/support/FormPeer.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The document side of the submissions: each becomes a retrieval, as the document makes it.
class CSubmitSite : public CStoppedSite {
public:
    BOOL IsStopped() override { return FALSE; }
    // The address is read for the log before pUrl is moved into the new object; after the move the
    // pointer is null.
    void OpenURL(std::unique_ptr<CUrl> pUrl, BOOL bPost, CString strPostBody) override {
        m_opened.push_back(std::string(bPost ? "POST " : "GET ") + pUrl->GetText());
        m_objects.push_back(std::make_unique<CWebObject>(std::move(pUrl), bPost, strPostBody, FALSE));
    }
    // One entry per opened address, such as "GET " and the URL. The reset test relies on it
    // staying empty.
    std::vector<std::string> m_opened;
    // Owns the retrievals, so that they live on after OpenURL returns while a test pumps messages
    // and waits for the peer.
    std::vector<std::unique_ptr<CWebObject>> m_objects;
};

// Each test starts with Load, which installs m_site. Controls are then addressed by their index in
// the page, counted from 0 over all controls, those without a window included. The same index
// added to 23000 is the command that OnCommand takes, so control 2 is 23002.
class FormSubmitTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hWndParent = ::CreateWindowEx(0, nullptr, "page", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                        nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWndParent, nullptr);
        ::ShowWindow(m_hWndParent, SW_SHOW);
        // Set before any page is loaded, because the controls' windows are created as children of
        // this window.
        m_view.m_hWndParent = m_hWndParent;
        ASSERT_TRUE(m_peer.Start());
    }
    // The page goes first, while its view and the parent window still exist, then the retrievals,
    // then the pointer to m_site. GoogleTest runs this even when an assertion in SetUp has failed,
    // so the members may still be empty here.
    void TearDown() override {
        m_pPage.reset();
        m_site.m_objects.clear();
        CWebObject::SetSiteOverride(nullptr);
        ::DestroyWindow(m_hWndParent);
    }

    // Lays out the HTML as if it came from /dir/page.html?old=1, the base for relative actions:
    // action=echo becomes /dir/echo. The new page is built before the assignment destroys the
    // previous one. The returned reference is good only until the next Load or until m_pPage is
    // reset.
    CHtmlPage& Load(const std::string& strHtml) {
        m_pPage = std::make_unique<CTestPage>(m_view, m_peer.GetUrl("/dir/page.html?old=1").c_str(), FALSE);
        m_pPage->Arrive(strHtml);
        m_pPage->Complete();
        CWebObject::SetSiteOverride(&m_site);
        return *m_pPage->Page();
    }
    // Gives null for a control that has no window, such as a hidden field or an image button, and
    // also once the window has been destroyed.
    static HWND Hwnd(CHtmlPage& page, int i) {
        CWnd* pWnd = page.GetControl(i)->GetWnd();
        return pWnd ? pWnd->GetSafeHwnd() : nullptr;
    }
    static void Type(CHtmlPage& page, int i, const char* psz) { ::SetWindowText(Hwnd(page, i), psz); }
    // Reads the text back from the window, not from the page's own data. The buffer holds 255
    // characters and the closing zero; longer text would be cut.
    static std::string Text(CHtmlPage& page, int i) {
        char sz[256] = {};
        ::GetWindowText(Hwnd(page, i), sz, sizeof sz);
        return sz;
    }

    CWinApp m_app{"web"};
    CTestPageView m_view{800, 600};
    HWND m_hWndParent = nullptr;
    CFormPeer m_peer;
    CSubmitSite m_site;
    // Declared last and so destroyed first: the page was given m_view and must not outlive it.
    std::unique_ptr<CTestPage> m_pPage;
};

// A space becomes a plus, so a real plus has to become %2B to stay distinct. Escapes use
// upper-case hexadecimal digits, as in %E9 for the byte 0xE9. The byte 0x7F passes unchanged,
// while the tilde just below it is escaped.
TEST_F(FormSubmitTest, EncodingOfNamesAndValues) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    } cases[] = {
        {"x y", "x+y"},
        {"1&2", "1%262"},
        {"\xE9~", "%E9%7E"},
        {"'()*,!$-._", "'()*,!$-._"},
        {"+<>\"#%{}|\\^[]`;/?:@=", "%2B%3C%3E%22%23%25%7B%7D%7C%5C%5E%5B%5D%60%3B%2F%3F%3A%40%3D"},
        {"\x7F\x1F\t\r\n", "\x7F%1F%09%0D%0A"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.pszOut, CHtmlPage::UrlEncode(c.pszIn)) << c.pszIn;
}

// Each set of controls, what the user does with them, and what the peer receives.
TEST_F(FormSubmitTest, PeerReceivesWhatTheControlsHold) {
    struct Case {
        const char* pszName;
        std::string strHtml;
        // Runs on the loaded page before the submission and plays the user's part.
        std::function<void(CHtmlPage&)> act;
        // Counted among all controls of the page, not among the submit buttons.
        int nClicked; // the submit button; -1: the image button at (10, 5)
        // The whole request line and the exact body; a GET case expects an empty body.
        std::string strLine, strBody;
    } cases[] = {
        {"text fields, GET",
         "<form action=/cgi/echo><input name=a><input name=b value=old><input type=submit></form>",
         [](CHtmlPage& page) {
             // The second call replaces the value "old" from the HTML. The submit button at index
             // 2 has no name and so adds nothing to the query.
             Type(page, 0, "x y");
             Type(page, 1, "1&2");
         },
         2, "GET /cgi/echo?a=x+y&b=1%262 HTTP/1.0", ""},
        {"empty text and an unchecked box, POST",
         "<form method=post action=/cgi/echo><input name=t><input type=checkbox name=c>"
         "<input type=checkbox name=d checked value=yes><input type=submit name=go value=Send></form>",
         [](CHtmlPage&) {}, 3, "POST /cgi/echo HTTP/1.0", "t=&d=yes&go=Send"},
        {"a box ticked by the user gives ON",
         "<form method=post action=echo><input type=checkbox name=c><input type=submit></form>",
         [](CHtmlPage& page) { ::SendMessage(Hwnd(page, 0), BM_CLICK, 0, 0); }, 1, "POST /dir/echo HTTP/1.0",
         "c=ON"},
        {"hidden, password and text area",
         "<form method=post action=/p><input type=hidden name=h value=\"\xE9 ~ x\">"
         "<input type=password name=pw><textarea name=ta rows=2 cols=10>line</textarea>"
         "<input type=submit></form>",
         [](CHtmlPage& page) { Type(page, 1, "s3cr;t"); }, 3, "POST /p HTTP/1.0",
         "h=%E9+%7E+x&pw=s3cr%3Bt&ta=line"},
        {"several selections and one of a drop-down list",
         "<form action=/s><select name=m multiple><option>one<option value=2>two<option value=\"\">three"
         "</select><select name=d><option>first<option selected>second</select>"
         "<select name=n size=3><option>a<option>b</select><input type=submit></form>",
         [](CHtmlPage& page) {
             ::SendMessage(Hwnd(page, 0), LB_SETSEL, TRUE, 0);
             ::SendMessage(Hwnd(page, 0), LB_SETSEL, TRUE, 1);
             ::SendMessage(Hwnd(page, 0), LB_SETSEL, TRUE, 2);
         },
         3, "GET /s?m=one&m=2&m=&d=second HTTP/1.0", ""},
        {"only the clicked submit button, and radio groups",
         "<form action=/r><input type=radio name=g value=a><input type=radio name=g value=b>"
         "<input type=radio name=h value=x checked><input type=submit name=s value=One>"
         "<input type=submit name=s value=Two><input type=reset name=z></form>",
         [](CHtmlPage& page) { page.OnCommand(23001); }, 4, "GET /r?g=b&h=x&s=Two HTTP/1.0", ""},
        {"the image button's point",
         "<form method=post action=/map><input name=q value=v><input type=image name=map src=/i.gif>"
         "<input type=submit name=s></form>",
         [](CHtmlPage&) {}, -1, "POST /map HTTP/1.0", "q=v&map.x=10&map.y=5"},
        {"nothing named: a bare question mark, and the page's own URL",
         "<form><input value=nameless><input type=submit></form>", [](CHtmlPage&) {}, 1,
         "GET /dir/page.html?old=1? HTTP/1.0", ""},
        {"an empty POST",
         "<form method=post action=/e><input type=checkbox name=c><input type=submit></form>",
         [](CHtmlPage&) {}, 1, "POST /e HTTP/1.0", ""},
    };
    // The peer is started once and keeps the requests of all cases, so the expected number grows
    // by one per case: the third case waits for three.
    size_t nRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CHtmlPage& page = Load(c.strHtml);
        c.act(page);
        if (c.nClicked >= 0) {
            // For nClicked 4 this sends 23004, the second of two buttons that are both named s,
            // which is why only s=Two is expected.
            page.OnCommand(23000 + static_cast<UINT>(c.nClicked));
        } else {
            // The image button clicked 10 pixels right of and 5 below its corner.
            auto* pImage = dynamic_cast<CFormImage*>(page.GetControl(1));
            // A null pointer here would mean that control 1 was not built as an image button; the
            // test stops before using it.
            ASSERT_NE(pImage, nullptr);
            // The point has to be set before SubmitForm, which sends it as map.x=10 and map.y=5.
            // The 1 passed there is the index used with GetControl above.
            pImage->SetClickPoint(CPoint(10, 5));
            page.SubmitForm(pImage->GetFormIndex(), 1);
        }
        // The submissions, without the image the page itself asks for.
        auto submissions = [&] {
            // Collected afresh at each call, since requests arrive while PumpUntil runs. The space
            // that ends the prefix "GET /i.gif " limits the exclusion to exactly that path.
            std::vector<CFormPeer::Request> found;
            for (const CFormPeer::Request& r : m_peer.GetRequests())
                if (r.strLine.rfind("GET /i.gif ", 0) != 0)
                    found.push_back(r);
            return found;
        };
        ++nRequests;
        // The wait ends as soon as enough requests are there; the exact comparison after it then
        // catches a submission that was sent twice.
        ASSERT_TRUE(PumpUntil([&] { return submissions().size() >= nRequests; }));
        ASSERT_EQ(nRequests, submissions().size());
        // A copy, because submissions() returns a temporary vector that is gone after this
        // statement.
        const CFormPeer::Request request = submissions().back();
        EXPECT_EQ(c.strLine, request.strLine);
        EXPECT_EQ(c.strBody, request.strBody);
        const bool bPost = c.strLine.rfind("POST", 0) == 0;
        // Comparing with bPost checks both directions: a POST must carry the header and a GET must
        // not.
        EXPECT_EQ(bPost, request.strHeader.find("Content-Type: application/x-www-form-urlencoded\r\n") !=
                             std::string::npos);
        // The length counts the encoded body: "t=&d=yes&go=Send" gives 16. The empty POST must
        // still announce a length of 0.
        EXPECT_EQ(bPost, request.strHeader.find("Content-Length: " + std::to_string(c.strBody.size()) +
                                                "\r\n") != std::string::npos);
    }
}

TEST_F(FormSubmitTest, ResetRestoresWhatThePageSaid) {
    // The indexes follow the HTML: 0 text, 1 text area, 2 and 3 the check boxes, 4 the drop-down
    // list, 5 the multiple list, 6 the reset button.
    CHtmlPage& page = Load("<form><input name=t value=start><textarea name=a>text</textarea>"
                           "<input type=checkbox name=c checked><input type=checkbox name=d>"
                           "<select name=s><option>one<option selected>two</select>"
                           "<select name=m multiple><option selected>x<option>y</select>"
                           "<input type=reset></form>");
    // Every control is moved away from its initial state, both check boxes in opposite directions,
    // so that a reset that merely cleared everything would fail.
    Type(page, 0, "changed");
    Type(page, 1, "other");
    ::SendMessage(Hwnd(page, 2), BM_CLICK, 0, 0);
    ::SendMessage(Hwnd(page, 3), BM_CLICK, 0, 0);
    ::SendMessage(Hwnd(page, 4), CB_SETCURSEL, 0, 0);
    ::SendMessage(Hwnd(page, 5), LB_SETSEL, FALSE, 0);
    ::SendMessage(Hwnd(page, 5), LB_SETSEL, TRUE, 1);
    // Makes sure that the changes took hold; without this the checks after the reset could pass
    // with nothing to restore.
    EXPECT_EQ("changed", Text(page, 0));
    EXPECT_EQ(BST_UNCHECKED, ::SendMessage(Hwnd(page, 2), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, ::SendMessage(Hwnd(page, 3), BM_GETCHECK, 0, 0));

    page.OnCommand(23006);
    EXPECT_EQ("start", Text(page, 0));
    EXPECT_EQ("text", Text(page, 1));
    EXPECT_EQ(BST_CHECKED, ::SendMessage(Hwnd(page, 2), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, ::SendMessage(Hwnd(page, 3), BM_GETCHECK, 0, 0));
    // The option marked SELECTED comes back, not the first one.
    EXPECT_EQ(1, ::SendMessage(Hwnd(page, 4), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(1, ::SendMessage(Hwnd(page, 5), LB_GETSEL, 0, 0));
    EXPECT_EQ(0, ::SendMessage(Hwnd(page, 5), LB_GETSEL, 1, 0));
    // Reset arrives through the same OnCommand as a submission but must open no address.
    EXPECT_TRUE(m_site.m_opened.empty());
}

TEST_F(FormSubmitTest, WindowsHaveTheirIdsSizesAndPlaces) {
    CHtmlPage& page = Load("<form><input name=a size=10 maxlength=5><input name=b size=100>"
                           "<textarea rows=4 cols=30></textarea><input type=submit value=Go>"
                           "<input type=checkbox><select><option>short<option>a much longer option text"
                           "</select><select size=3><option>1<option>2</select>"
                           "<input type=hidden name=h><input type=image src=/i.gif></form><isindex>");
    // ISINDEX adds a control of its own, number 9, after the nine of the form.
    ASSERT_EQ(10, page.GetControlCount());
    CDC* pDC = CWnd::FromHandle(Hwnd(page, 0))->GetDC();
    // The expected sizes are multiples of an M in this font, so it must be selected before
    // measuring. The lists further down are measured with the other font, GetFormFont(FALSE).
    pDC->SelectObject(m_view.GetFormFont(TRUE));
    const CSize sizeM = pDC->GetTextExtent("M", 1);
    CWnd::FromHandle(Hwnd(page, 0))->ReleaseDC(pDC);
    auto size = [&](int i) {
        RECT r{};
        page.GetControl(i)->GetRect(&r);
        return CSize(r.right - r.left, r.bottom - r.top);
    };
    // SIZE=10 gives eleven widths of an M, and the height is one line and 4 pixels: with an M of 8
    // by 16 that is 88 by 20.
    EXPECT_EQ(CSize(11 * sizeM.cx, sizeM.cy + 4), size(0));
    EXPECT_EQ(5, ::SendMessage(Hwnd(page, 0), EM_GETLIMITTEXT, 0, 0));
    // The width is capped: SIZE=100 gets only 40 widths.
    EXPECT_EQ(CSize(40 * sizeM.cx, sizeM.cy + 4), size(1));
    EXPECT_EQ(100, ::SendMessage(Hwnd(page, 1), EM_GETLIMITTEXT, 0, 0));
    // COLS=30 gives 31 widths, and each of the four rows adds a line height before the 4 pixels.
    EXPECT_EQ(CSize(31 * sizeM.cx, 4 * sizeM.cy + 4), size(2));
    EXPECT_EQ(CSize(13, 13), size(4));
    // Controls 7 and 8, the hidden field and the image, have no window but still use up their
    // numbers, so the ISINDEX field is 23009.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_EQ(23000 + i, ::GetDlgCtrlID(Hwnd(page, i))) << i;
    EXPECT_EQ(nullptr, Hwnd(page, 7));
    EXPECT_EQ(nullptr, Hwnd(page, 8));
    // The lists: as wide as their longest text and 30 pixels; a list box as high as its options and two.
    CDC* pListDC = CWnd::FromHandle(Hwnd(page, 5))->GetDC();
    pListDC->SelectObject(m_view.GetFormFont(FALSE));
    // 25 is the length of the text and must change with it.
    const int nLongest = pListDC->GetTextExtent("a much longer option text", 25).cx;
    const int nLineHeight = pListDC->GetTextExtent("M", 1).cy;
    CWnd::FromHandle(Hwnd(page, 5))->ReleaseDC(pListDC);
    EXPECT_EQ(nLongest + 30, size(5).cx);
    // Two options and two more lines make four; the SIZE=3 of the tag does not set the height.
    EXPECT_EQ(4 * nLineHeight, size(6).cy);
    EXPECT_EQ(2, ::SendMessage(Hwnd(page, 5), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, ::SendMessage(Hwnd(page, 5), CB_GETCURSEL, 0, 0)); // the first, without SELECTED
    // Unlike the drop-down list, a list box starts with nothing selected.
    EXPECT_EQ(-1, ::SendMessage(Hwnd(page, 6), LB_GETCURSEL, 0, 0));

    // Each window stands where the layout put it, less the scroll position, and moves along a line.
    RECT r0{}, r1{};
    page.GetControl(0)->GetRect(&r0);
    page.GetControl(1)->GetRect(&r1);
    // The two tags stand next to each other without white space, so no gap is expected between the
    // fields.
    EXPECT_EQ(r0.right, r1.left);
    for (int i : {0, 3, 5}) {
        RECT rPage{};
        page.GetControl(i)->GetRect(&rPage);
        CRect rWnd;
        ::GetWindowRect(Hwnd(page, i), &rWnd);
        // GetWindowRect gives screen coordinates, while the layout counts from the top of the
        // page. The corner is converted to the parent's client area before the scroll position
        // comes into the comparison.
        POINT pt{rWnd.left, rWnd.top};
        ::ScreenToClient(m_hWndParent, &pt);
        EXPECT_EQ(rPage.left, pt.x) << i;
        EXPECT_EQ(rPage.top - m_view.GetScrollY(), pt.y) << i;
        EXPECT_TRUE(::IsWindowVisible(Hwnd(page, i))) << i;
    }
}

} // namespace

namespace {

TEST_F(FormSubmitTest, ARelayoutMovesTheWindowsAndKeepsWhatTheUserDid) {
    CHtmlPage& page =
        Load("<form>words before the field <input name=a size=10> and a box "
             "<input type=checkbox name=c> and a list <select name=s><option>1<option>2</select>"
             "<input type=submit></form>");
    ASSERT_EQ(4, page.GetControlCount());
    // Kept to show that the relayout reuses the same windows, and does not create new ones with
    // the state copied over.
    const HWND hEdit = Hwnd(page, 0), hList = Hwnd(page, 2);
    Type(page, 0, "typed");
    ::SendMessage(Hwnd(page, 1), BM_CLICK, 0, 0);
    ::SendMessage(hList, CB_SETCURSEL, 1, 0);
    RECT rBefore{};
    page.GetControl(2)->GetRect(&rBefore);

    // Narrower: the list goes to a later line, with its window.
    m_view.m_nWidth = 200;
    // Takes up the width set just above; the new places are read only after the Paint that
    // follows.
    page.Redraw();
    m_pPage->Paint();
    ASSERT_EQ(4, page.GetControlCount());
    EXPECT_EQ(hEdit, Hwnd(page, 0));
    EXPECT_EQ(hList, Hwnd(page, 2));
    EXPECT_EQ("typed", Text(page, 0));
    EXPECT_EQ(BST_CHECKED, ::SendMessage(Hwnd(page, 1), BM_GETCHECK, 0, 0));
    EXPECT_EQ(1, ::SendMessage(hList, CB_GETCURSEL, 0, 0));
    RECT rAfter{};
    page.GetControl(2)->GetRect(&rAfter);
    EXPECT_GT(rAfter.top, rBefore.top);
    CRect rWnd;
    ::GetWindowRect(hList, &rWnd);
    POINT pt{rWnd.left, rWnd.top};
    ::ScreenToClient(m_hWndParent, &pt);
    // No scroll position is subtracted here, so the comparison holds for a view that stands at the
    // top of the page.
    EXPECT_EQ(CPoint(rAfter.left, rAfter.top), CPoint(pt));

    page.OnCommand(23003);
    ASSERT_TRUE(PumpUntil([&] { return !m_peer.GetRequests().empty(); }));
    // The form has no ACTION, so the query is appended to the page's own URL, which already has
    // one. The list's second option has no VALUE and sends its text, 2.
    EXPECT_EQ("GET /dir/page.html?old=1?a=typed&c=ON&s=2 HTTP/1.0", m_peer.GetRequests().back().strLine);
}

} // namespace

namespace {

// The view's window may go first, when the program closes: the controls' windows went with it.
TEST_F(FormSubmitTest, APageOutlivingItsViewWindowLetsItsControlsGo) {
    CHtmlPage& page = Load("<form><input name=a><input type=submit><select><option>x</select></form>");
    ASSERT_NE(nullptr, Hwnd(page, 0));
    // The handle is saved because the page can no longer supply it once the window is gone.
    const HWND hEdit = Hwnd(page, 0);
    ::DestroyWindow(m_hWndParent);
    EXPECT_FALSE(::IsWindow(hEdit));
    // The page must have dropped the handle too, not still return the dead one.
    EXPECT_EQ(nullptr, Hwnd(page, 0));
    // Destroying the page after its windows is the order under test, so it is done here and not
    // left to TearDown.
    m_pPage.reset();
    // Keeps TearDown from passing on the handle of a window that is already destroyed.
    m_hWndParent = nullptr;
}

} // namespace
