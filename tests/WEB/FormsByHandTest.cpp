// The real web program on a form page from the recording peer, under its own X display, filled in as a
// person does: a click into the text field, Ctrl+A and a new value typed over the old, a click on the check
// box and on the submit button; the peer receives the query of a GET form or the body of a POST form.
#include "WEB/FormElement.h"
#include "platform/user/Wnd.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FormPeer.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

const uint32_t kBackground = 0xFFFFC0;

// A form with a text field that holds a value, a check box and a submit button; its tag's attributes
// come before the closing bracket.
std::string FormPage(const std::string& strFormAttributes) {
    return "<HTML><HEAD><TITLE>Find a Tree</TITLE></HEAD><BODY BGCOLOR=\"#FFFFC0\">\n"
           "<FORM " +
           strFormAttributes +
           ">\n"
           "<P>Variety: <INPUT NAME=q VALUE=\"old text\" SIZE=20>\n"
           "<P><INPUT TYPE=CHECKBOX NAME=ripe> Ripe only\n"
           "<P><INPUT TYPE=SUBMIT NAME=go VALUE=Go>\n"
           "</FORM></BODY></HTML>\n";
}

// What the person types over the old value: a space and a character that is not a letter.
const char kTyped[] = "Gala 2/3";
const char kEncoded[] = "q=Gala+2%2F3&ripe=ON&go=Go";

class FormsByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
    }
    void TearDown() override {
        m_pWeb.reset();
        if (m_hWndParent)
            ::DestroyWindow(m_hWndParent);
    }

    static int CountOf(const CScreenImage& image, const RECT& r, uint32_t cr) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += image.At(x, y) == cr;
        return n;
    }

    // The browser on the peer's form page, the page filled in and submitted by mouse and keyboard; the
    // request that the submission made.
    std::optional<CFormPeer::Request> FillInAndSubmit(const std::string& strPage) {
        if (!m_peer.Start(strPage)) {
            ADD_FAILURE() << "the peer did not start";
            return std::nullopt;
        }
        m_pWeb = std::make_unique<CChildProcess>(g_webProgram,
                                                 std::vector<std::string>{m_peer.GetUrl("/trees/form.html")});
        if (!m_pWeb->Started()) {
            ADD_FAILURE() << "web did not start";
            return std::nullopt;
        }
        const unsigned long nMain = CXdotool::WaitForWindow("^Find a Tree - web$");
        if (!nMain) {
            ADD_FAILURE() << "the page's title did not show";
            return std::nullopt;
        }
        CScreenArea area;
        const std::optional<CScreenImage> image = CaptureWhenSteady(kBackground, area);
        if (!image) {
            ADD_FAILURE() << "the page's background did not show";
            return std::nullopt;
        }

        // The same bytes laid out here at the width of the view, with windows for the controls, say where
        // the program put each control.
        EnsureQtTestApp();
        m_hWndParent = ::CreateWindowEx(0, nullptr, "page", WS_OVERLAPPEDWINDOW, 0, 0, area.cx, area.cy,
                                        nullptr, nullptr, nullptr, nullptr);
        CTestPageView view(area.cx, area.cy);
        view.m_hWndParent = m_hWndParent;
        CTestPage page(view, m_peer.GetUrl("/trees/form.html").c_str(), FALSE);
        page.Arrive(strPage);
        page.Complete();
        CHtmlPage& layout = *page.Page();
        if (layout.GetControlCount() != 3) {
            ADD_FAILURE() << "the page has " << layout.GetControlCount() << " controls";
            return std::nullopt;
        }
        const int anKinds[] = {FORM_TEXT, FORM_CHECKBOX, FORM_BUTTON};
        std::vector<CRect> rects;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layout.GetControl(i)->GetKind(), anKinds[i]) << i;
            CRect r;
            layout.GetControl(i)->GetRect(&r);
            r.OffsetRect(area.x, area.y);
            EXPECT_GT(r.right - r.left, 6) << i;
            EXPECT_GT(r.bottom - r.top, 6) << i;
            // A real control covers the page's background where the layout put it.
            EXPECT_LT(CountOf(*image, r, kBackground), (r.right - r.left) * (r.bottom - r.top) / 4) << i;
            rects.push_back(r);
        }
        const auto Centre = [&](int i, int& x, int& y) {
            x = (rects[size_t(i)].left + rects[size_t(i)].right) / 2;
            y = (rects[size_t(i)].top + rects[size_t(i)].bottom) / 2;
        };
        // The text field's face is white, as an edit's is.
        EXPECT_GT(CountOf(*image, rects[0], 0xFFFFFF), (rects[0].right - rects[0].left) * 2);

        int x = 0, y = 0;
        Centre(0, x, y);
        if (!CXdotool::Click(x, y) || !CXdotool::WaitForFocus(nMain)) {
            ADD_FAILURE() << "the click into the text field did not give the browser the keyboard";
            return std::nullopt;
        }
        EXPECT_TRUE(CXdotool::Keys({"ctrl+a"}));
        EXPECT_TRUE(CXdotool::Type(kTyped));
        Centre(1, x, y);
        EXPECT_TRUE(CXdotool::Click(x, y));
        Centre(2, x, y);
        EXPECT_TRUE(CXdotool::Click(x, y));
        if (!m_peer.WaitForRequests(2, 30000)) {
            ADD_FAILURE() << "the form was not submitted";
            return std::nullopt;
        }
        EXPECT_NE(CXdotool::WaitForWindow("^Received - web$"), 0u) << "the peer's answer did not show";
        const std::vector<CFormPeer::Request> requests = m_peer.GetRequests();
        EXPECT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].strLine, "GET /trees/form.html HTTP/1.0");
        EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
        return requests[1];
    }

    CXvfbDisplay m_display;
    CFormPeer m_peer;
    std::unique_ptr<CChildProcess> m_pWeb;
    HWND m_hWndParent = nullptr;
};

TEST_F(FormsByHandTest, AGetFormSendsWhatWasTypedAndTickedInItsQuery) {
    const std::optional<CFormPeer::Request> request = FillInAndSubmit(FormPage("ACTION=\"/cgi/find\""));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->strLine, std::string("GET /cgi/find?") + kEncoded + " HTTP/1.0");
    EXPECT_EQ(request->strHeader.find("Content-"), std::string::npos) << request->strHeader;
    EXPECT_EQ(request->strBody, "");
}

TEST_F(FormsByHandTest, APostFormSendsWhatWasTypedAndTickedInItsBody) {
    const std::optional<CFormPeer::Request> request =
        FillInAndSubmit(FormPage("METHOD=POST ACTION=\"/cgi/order\""));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->strLine, "POST /cgi/order HTTP/1.0");
    EXPECT_NE(request->strHeader.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << request->strHeader;
    EXPECT_NE(request->strHeader.find("\r\nContent-Length: " + std::to_string(sizeof kEncoded - 1) + "\r\n"),
              std::string::npos)
        << request->strHeader;
    EXPECT_EQ(request->strBody, kEncoded);
}

} // namespace
