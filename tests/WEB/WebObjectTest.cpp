// Tests of CWebObject against a scripted peer and a real nginx: request bytes, replies, redirects,
// authorization, failures and local files.
#include "WEB/WebObject.h"
#include "WEB/AuthorizationDlg.h"
#include "WEB/Url.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The document side, recorded.
class CTestSite : public CWebObjectSite {
public:
    // Hands back whatever SetCredentials stored last, so a test can plant a login before a
    // retrieval, and a login the object stores during one is offered again for its next request.
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override {
        strUser = m_strUser;
        strPassword = m_strPassword;
        strOrigin = m_strOrigin;
    }
    // The object reaches this too: after the dialog is answered in the 401 test, m_strOrigin holds
    // the origin the login belongs to.
    void SetCredentials(const CString& strUser, const CString& strPassword,
                        const CString& strOrigin) override {
        m_strUser = strUser;
        m_strPassword = strPassword;
        m_strOrigin = strOrigin;
    }
    // Read while a CWebObject is being constructed, so a test has to set m_bStopped before it
    // creates the object.
    BOOL IsStopped() override { return m_bStopped; }
    void SetPendingReleased(BOOL) override {}
    void CancelPending() override { ++m_nCancelled; }
    void ActivatePendingPage() override { ++m_nActivated; }
    void AddDownload(CWebObject*) override {}
    void RemoveDownload(CWebObject*) override {}
    // Each call adds one entry to both lists, so entry n of m_codes and entry n of m_texts come
    // from the same call. Several tests clear only m_texts, and from then on the two indexes no
    // longer match.
    void ShowTransferStatus(int nStateCode, const CString& strText) override {
        m_codes.push_back(nStateCode);
        m_texts.push_back(std::string(strText.GetString()));
    }

    CString m_strUser, m_strPassword, m_strOrigin;
    BOOL m_bStopped = FALSE;
    // Grows over the whole test. Tests that loop over cases remember the value before a case and
    // compare against that, not against zero.
    int m_nCancelled = 0;
    int m_nActivated = 0;
    std::vector<int> m_codes;
    std::vector<std::string> m_texts;
};

// Requests are compared as whole strings, so the order of these lines counts. The credentials case
// can't use this constant, because its Authorization line stands between User-Agent and the first
// Accept.
const char USER_AGENT_AND_ACCEPT[] = "User-Agent: Brelmont Web 7.0 (Windows)\r\n"
                                     "Accept: */*\r\nAccept: image/jpeg\r\nAccept: image/gif\r\n"
                                     "Accept: image/x-xbitmap\r\n";

// Google Test builds a new fixture for every test, so settings object, recorded site and server
// port are not shared between tests. The web objects are locals of the test bodies and are
// destroyed before the members here.
class WebObjectTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        // The site has to be in place before the first CWebObject exists, since the constructor
        // already asks it for the stop flag and may report a failure to it.
        CWebObject::SetSiteOverride(&m_site);
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override {
        // Hook and site override are static and outlive the test. The hooks capture locals of the
        // test body by reference, and the site is a member of this fixture, so both would dangle
        // if they stayed set.
        CAuthorizationDlg::SetModalHook({});
        CWebObject::SetSiteOverride(nullptr);
    }

    std::string Url(const std::string& strPath, int nPort = 0) const {
        return "http://127.0.0.1:" + std::to_string(nPort ? nPort : m_server.GetPort()) + strPath;
    }
    // Constructing the object starts the retrieval, so settings, site state and the server's reply
    // have to be prepared before this call. Some outcomes, such as a refused URL or a small local
    // file, are already final when it returns.
    std::unique_ptr<CWebObject> Get(const std::string& strUrl) {
        return std::make_unique<CWebObject>(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
    }
    // Until the reply has ended or the connect failed, at most nMs.
    static bool WaitForEnd(CWebObject& obj, int nMs = 5000) {
        // A retrieval ended by Stop sets neither condition, so waiting here after a Stop would use
        // up the whole nMs and return false.
        return PumpUntil(
            [&] { return obj.m_bEndSignalled || obj.m_nState == CWebObject::STATE_CONNECT_FAILED; }, nMs);
    }
    // Copies by length, not up to a terminating zero, so binary bytes in a body survive. An object
    // without a body yields an empty string.
    static std::string Body(const CWebObject& obj) {
        return obj.GetBody() ? std::string(obj.GetBody(), static_cast<size_t>(obj.GetBodyLength())) : "";
    }

    CWinApp m_app{"web"};
    CTestSite m_site;
    CScriptedServer m_server;
};

// The announced length matches the five bytes of "hello", so this reply counts as complete without
// waiting for the close.
const char OK_PAGE[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nhello";

TEST_F(WebObjectTest, RequestBytesMatchWhatTheServerReceives) {
    const std::string strPort = std::to_string(m_server.GetPort());
    // The port is part of the Host line because the server doesn't listen on port 80. The proxied
    // case names a URL without a port, and there the expected Host line has none either.
    const std::string strHostLine = "Host: 127.0.0.1:" + strPort + "\r\n";
    struct Case {
        const char* pszName;
        std::string strUrl;
        BOOL bPost;
        const char* pszBody;
        bool bProxy;
        const char* pszUser;
        std::string strExpected;
    };
    // A direct request names only the path and sends its own URL as Referer; a proxied one names
    // the full URL and sends no Referer. An empty path becomes "/" in the request line but stays
    // empty in the Referer. "YW9lGmZvP0WlyE==" is the Base64 form of "ann:secret", and the POST's
    // length of 7 counts "a=1&b=2".
    const Case cases[] = {
        {"direct GET", Url("/a.html"), FALSE, "", false, "",
         "GET /a.html HTTP/1.0\r\n" + strHostLine + "Referer: " + Url("/a.html") + "\r\n" +
             USER_AGENT_AND_ACCEPT + "\r\n"},
        {"empty path", Url(""), FALSE, "", false, "",
         "GET / HTTP/1.0\r\n" + strHostLine + "Referer: " + Url("") + "\r\n" + USER_AGENT_AND_ACCEPT +
             "\r\n"},
        {"proxied GET", "http://www.example.invalid/a.html", FALSE, "", true, "",
         std::string("GET http://www.example.invalid/a.html HTTP/1.0\r\nHost: www.example.invalid\r\n") +
             USER_AGENT_AND_ACCEPT + "\r\n"},
        {"GET with credentials", Url("/p.html"), FALSE, "", false, "ann",
         "GET /p.html HTTP/1.0\r\n" + strHostLine + "Referer: " + Url("/p.html") + "\r\n" +
             "User-Agent: Brelmont Web 7.0 (Windows)\r\nAuthorization: Basic YW9lGmZvP0WlyE==\r\n" +
             "Accept: */*\r\nAccept: image/jpeg\r\nAccept: image/gif\r\nAccept: image/x-xbitmap\r\n\r\n"},
        {"POST", Url("/form"), TRUE, "a=1&b=2", false, "",
         "POST /form HTTP/1.0\r\n" + strHostLine + "Referer: " + Url("/form") + "\r\n" +
             USER_AGENT_AND_ACCEPT +
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2"},
    };
    // The server keeps the requests of earlier cases, so the wait is for the running total: one
    // after the first case, five after the last.
    size_t nRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Written anew for each case, so that the proxied case doesn't leave its setting behind
        // for the two cases after it.
        m_app.WriteProfileInt("Settings", "Proxy Enabled", c.bProxy ? 1 : 0);
        // The proxy is the scripted server itself. The proxied host name therefore never has to
        // resolve, and the request can be read back like the others.
        m_app.WriteProfileString("Settings", "Proxy Server", "127.0.0.1");
        m_app.WriteProfileInt("Settings", "Proxy Port", m_server.GetPort());
        // The origin is the server's own in each case, so the user name alone decides whether an
        // Authorization line is expected.
        m_site.SetCredentials(c.pszUser, *c.pszUser ? "secret" : "", ("http://127.0.0.1:" + strPort).c_str());
        m_server.Queue(OK_PAGE);
        CWebObject obj(std::make_unique<CUrl>(c.strUrl.c_str()), c.bPost, c.pszBody, FALSE);
        ASSERT_TRUE(WaitForEnd(obj));
        ASSERT_TRUE(m_server.WaitForRequests(++nRequests, 5000));
        // The wait above guarantees that the last entry belongs to this case and not to the one
        // before.
        const std::string strGot = m_server.GetRequests().back();
        // The POST's closing line end may or may not have been read before the server answered.
        EXPECT_TRUE(strGot == c.strExpected || strGot == c.strExpected + "\r\n") << strGot;
        EXPECT_EQ(obj.m_nStatusCode, 200);
        EXPECT_EQ(Body(obj), "hello");
        // The flag has to agree with the bytes: set in the one case with a user name, clear in the
        // others.
        EXPECT_EQ(obj.m_bSentCredentials, *c.pszUser ? TRUE : FALSE);
    }
}

TEST_F(WebObjectTest, StatusFollowsTheCourseOfARetrieval) {
    CMessageBoxRecorder boxes;
    m_server.Queue(OK_PAGE);
    auto obj = Get(Url("/a.html"));
    ASSERT_TRUE(WaitForEnd(*obj));
    // The close that follows is the ordinary end: no box, and no second end of the reply.
    ASSERT_TRUE(PumpUntil([&] { return obj->IsClosed(); }));
    // A read of zero bytes is how the close is reported. Repeating it by hand after the object has
    // closed must change nothing, and the checks below would show an extra box, status code or
    // activation.
    obj->OnData(nullptr, 0);
    EXPECT_EQ(boxes.GetCount(), 0);
    // The exact sequence is compared, so a status that is reported twice, left out or moved fails
    // here. The text checked at index 2 belongs to the third code, 5.
    EXPECT_EQ(m_site.m_codes, (std::vector<int>{1, 2, 5, 7, 4, 3}));
    ASSERT_FALSE(m_site.m_texts.empty());
    EXPECT_EQ(m_site.m_texts.front(), "Connecting to 127.0.0.1");
    EXPECT_EQ(m_site.m_texts[2], "Requesting Page");
    EXPECT_EQ(m_site.m_texts.back(), "Disconnected");
    EXPECT_TRUE(obj->IsCacheable());
    EXPECT_EQ(m_site.m_nActivated, 1);
}

// Uses plain TEST because the functions are static and need neither a server nor a site.
TEST(WebObjectEncoding, Base64AndRequestTargets) {
    // The lengths cover the padding: "user:" has 5 bytes, two over a multiple of three, and gets
    // one "="; "user:pw" has 7, one over, and gets two. The bytes ff fe are negative where char is
    // signed; their bits split into 63, 63 and 56, which gives "//4=".
    const std::pair<const char*, const char*> vectors[] = {
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"user:", "dXNlcjo="},
        {"user:pw", "dXNlcjpwdw=="},
        {"", ""},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [pszIn, pszOut] : vectors)
        EXPECT_STREQ(CWebObject::EncodeBase64(pszIn), pszOut) << pszIn;

    CString strTarget;
    // Blanks at the end are dropped, while a blank or tab inside is escaped: "/a b" followed by a
    // tab and "c" becomes "/a%20b%09c".
    EXPECT_TRUE(CWebObject::MakeRequestTarget("/a.html  ", strTarget));
    EXPECT_STREQ(strTarget, "/a.html");
    EXPECT_TRUE(CWebObject::MakeRequestTarget("/a b\tc", strTarget));
    EXPECT_STREQ(strTarget, "/a%20b%09c");
    // A line break can't be passed on, since it would end the request line and turn the rest into
    // a header line. The function reports FALSE for it, even when the break is the last character.
    EXPECT_FALSE(CWebObject::MakeRequestTarget("/a\r\nX-Evil: 1", strTarget));
    EXPECT_FALSE(CWebObject::MakeRequestTarget("/a\n", strTarget));

    // Scheme and host come out in lower case, the default port is written out and the path is
    // dropped, so two spellings of one server compare equal when stored credentials are matched.
    EXPECT_STREQ(CWebObject::GetOrigin(CUrl("HTTP://Example.COM/x")), "http://example.com:80");
    EXPECT_STREQ(CWebObject::GetOrigin(CUrl("http://h:8080/")), "http://h:8080");
}

TEST_F(WebObjectTest, UrlCarryingLineBreaksIsNeverSent) {
    auto obj = Get(Url("/a.html\r\nX-Evil: 1"));
    // Checked without pumping messages: the URL is turned down during construction, before a
    // connect could complete.
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_CONNECT_FAILED);
    EXPECT_EQ(m_site.m_nCancelled, 1);
    // The server answers connections in order: the next one it sees is the first it got.
    m_server.Queue(OK_PAGE);
    auto good = Get(Url("/b.html"));
    ASSERT_TRUE(WaitForEnd(*good));
    ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
    ASSERT_EQ(m_server.GetRequests().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means
    // "begins with". A request from the refused object would have been stored first and would fail
    // this check.
    EXPECT_EQ(m_server.GetRequests()[0].rfind("GET /b.html ", 0), 0u);
}

TEST_F(WebObjectTest, RepliesAreParsed) {
    struct Case {
        const char* pszName;
        std::string strReply;
        int nStatus;
        const char* pszType;
        int nTypeCode;
        std::string strBody;
    };
    // The type string is kept as sent, including case and parameters, while the type code ignores
    // both: "Text/HTML; charset=utf-8" still gives 2. A missing Content-Type leaves the string
    // empty yet also gives 2. With no header at all the status stays 0, the type string is
    // "text/html" and all 3000 bytes are body.
    const Case cases[] = {
        {"LF line ends", "HTTP/1.0 200 OK\nContent-Type: text/html\n\nbody", 200, "text/html", 2, "body"},
        {"type with parameters", "HTTP/1.0 200 OK\r\nContent-Type: Text/HTML; charset=utf-8\r\n\r\nx", 200,
         "Text/HTML; charset=utf-8", 2, "x"},
        {"no content type", "HTTP/1.0 200 OK\r\n\r\nplain", 200, "", 2, "plain"},
        {"blanks around value", "HTTP/1.0   404 Not Found\r\ncontent-type:   text/plain  \r\n\r\nnf", 404,
         "text/plain", 3, "nf"},
        {"no header at all", std::string(3000, 'z'), 0, "text/html", 2, std::string(3000, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // None of these replies announces a length, so the body ends when the server closes the
        // connection.
        m_server.Queue(c.strReply);
        auto obj = Get(Url("/r"));
        ASSERT_TRUE(WaitForEnd(*obj));
        EXPECT_EQ(obj->m_nStatusCode, c.nStatus);
        EXPECT_STREQ(obj->m_strContentType, c.pszType);
        EXPECT_EQ(obj->m_nTypeCode, c.nTypeCode);
        EXPECT_EQ(Body(*obj), c.strBody);
        EXPECT_NE(obj->m_pElement, nullptr);
    }
}

// Feeds the reply by hand to an object whose server never answers.
TEST_F(WebObjectTest, HeaderOverSeveralReadsIsCountedOnce) {
    m_server.Queue(CScriptedServer::Reply{"", false, true});
    auto obj = Get(Url("/split"));
    // The request has to be out before data is fed in. The server stays silent, so the bytes
    // passed to OnData below are the only reply the object sees.
    ASSERT_TRUE(PumpUntil([&] { return obj->m_nState == CWebObject::STATE_WAITING; }));
    // The three lines before the padding's value take 17 + 20 + 7 = 44 bytes, so the 560 padding
    // bytes end at offset 604. The first cut at 600 falls inside the padding, and the second at
    // 605 falls between that line's CR and LF.
    std::string strHeader = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\nX-Pad: " + std::string(560, 'p') +
                            "\r\nContent-Type: text/html\r\n\r\n0123456789";
    obj->OnData(strHeader.data(), 600);
    EXPECT_FALSE(obj->m_bHeaderComplete);
    obj->OnData(strHeader.data() + 600, 5);
    EXPECT_FALSE(obj->m_bHeaderComplete);
    obj->OnData(strHeader.data() + 605, static_cast<int>(strHeader.size() - 605));
    ASSERT_TRUE(obj->m_bHeaderComplete);
    EXPECT_EQ(obj->m_nExpectedBytes, 10);
    // Only the ten body bytes may count. Adding the header bytes, or counting an earlier piece
    // again when the header is looked at once more, would give a larger number than the announced
    // length.
    EXPECT_EQ(obj->m_nReceivedBytes, 10);
    EXPECT_EQ(Body(*obj), "0123456789");
    // The server holds its connection open, so nothing else would end this retrieval.
    obj->Stop();
}

TEST_F(WebObjectTest, LongReplyWithoutEmptyLineIsAllBody) {
    m_server.Queue(CScriptedServer::Reply{"", false, true});
    auto obj = Get(Url("/long"));
    ASSERT_TRUE(PumpUntil([&] { return obj->m_nState == CWebObject::STATE_WAITING; }));
    // A header line longer than any header may be.
    std::string strData = "HTTP/1.0 200 OK\r\nX: " + std::string(CWebObject::MAX_HEADER + 100, 'a');
    // Fed in pieces of 1024 bytes, the last one shorter, so that the limit is crossed in the
    // middle of a stream and not by a single large read.
    for (size_t n = 0; n < strData.size(); n += 1024)
        obj->OnData(strData.data() + n, static_cast<int>(std::min<size_t>(1024, strData.size() - n)));
    ASSERT_TRUE(obj->m_bHeaderComplete);
    // Once the data passes MAX_HEADER without an empty line, it is no longer taken for a header.
    // Offset 0 means that even the status line belongs to the body, so the body is as long as
    // everything fed in.
    EXPECT_EQ(obj->m_nBodyOffset, 0);
    EXPECT_EQ(static_cast<size_t>(obj->GetBodyLength()), strData.size());
    EXPECT_STREQ(obj->m_strContentType, "text/html");
    // The block grew by doubling, not by one step per 16 KiB.
    EXPECT_EQ(obj->m_nCapacity & (obj->m_nCapacity - 1), 0);
    obj->Stop();
}

TEST_F(WebObjectTest, Status401AsksAndResendsWithTheAnswer) {
    const std::string strAsk = "HTTP/1.0 401 Unauthorized\r\nContent-Type: text/html\r\n\r\ndenied";
    m_server.Queue(strAsk);
    m_server.Queue(OK_PAGE);
    std::vector<std::string> origins;
    // Takes the place of the modal dialog, which would otherwise wait for a user. It fills in the
    // fields and returns what the OK button returns.
    CAuthorizationDlg::SetModalHook([&](CAuthorizationDlg& dlg) -> INT_PTR {
        dlg.m_strUser = "ann";
        dlg.m_strPassword = "secret";
        return IDOK;
    });
    auto obj = Get(Url("/private/a.html"));
    ASSERT_TRUE(WaitForEnd(*obj));
    ASSERT_TRUE(m_server.WaitForRequests(2, 5000));
    const auto requests = m_server.GetRequests();
    // The first request goes out without a login, because none is stored yet. Only the 401 reply
    // leads to the question, and the second request carries the answer.
    EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nAuthorization: Basic YW9lGmZvP0WlyE==\r\n"), std::string::npos);
    EXPECT_EQ(obj->m_nStatusCode, 200);
    // The same object starts again for the second request, so a pointer held to it stays valid and
    // shows the final 200, not the 401.
    EXPECT_EQ(obj->m_nStartCount, 2);
    // The login is stored together with the server's origin, which later limits the servers it is
    // sent to.
    EXPECT_STREQ(m_site.m_strOrigin, ("http://127.0.0.1:" + std::to_string(m_server.GetPort())).c_str());

    // Cancel shows the 401 reply itself.
    m_site.SetCredentials("", "", "");
    m_server.Queue(strAsk);
    int nAsked = 0;
    CAuthorizationDlg::SetModalHook([&](CAuthorizationDlg&) -> INT_PTR {
        ++nAsked;
        return IDCANCEL;
    });
    auto refused = Get(Url("/private/a.html"));
    ASSERT_TRUE(WaitForEnd(*refused));
    // Cancel is final for this retrieval: the dialog comes up once, no second request is made, and
    // the body of the 401 reply becomes the page. Such a page isn't cacheable.
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(refused->m_nStatusCode, 401);
    EXPECT_EQ(Body(*refused), "denied");
    EXPECT_FALSE(refused->IsCacheable());
}

TEST_F(WebObjectTest, RedirectsFollowRelativeAndAbsoluteLocations) {
    // Same address but another port, which is enough to make it a different origin.
    CScriptedServer other;
    ASSERT_TRUE(other.Start());
    // Credentials belong to this server; the redirect goes to another origin.
    m_site.SetCredentials("ann", "secret",
                          ("http://127.0.0.1:" + std::to_string(m_server.GetPort())).c_str());
    // The two replies use the two forms of Location: a path, resolved against the current server,
    // and a full URL. The second also spells the header name in capitals, so names must match
    // regardless of case.
    m_server.Queue("HTTP/1.0 302 Found\r\nLocation: /next.html\r\n\r\n");
    m_server.Queue("HTTP/1.0 200 OK\r\nLOCATION: " + Url("/far.html", other.GetPort()) + "\r\n\r\n");
    other.Queue(OK_PAGE);
    auto obj = Get(Url("/start.html"));
    ASSERT_TRUE(PumpUntil([&] { return obj->m_bEndSignalled; }));
    ASSERT_TRUE(m_server.WaitForRequests(2, 5000));
    ASSERT_TRUE(other.WaitForRequests(1, 5000));
    EXPECT_EQ(m_server.GetRequests()[1].rfind("GET /next.html HTTP/1.0\r\n", 0), 0u);
    // The first redirect stays on the origin the login belongs to, so the login goes along. The
    // second leaves it, and the request seen by the other server must not contain the header.
    EXPECT_NE(m_server.GetRequests()[1].find("Authorization: Basic"), std::string::npos);
    EXPECT_EQ(other.GetRequests()[0].rfind("GET /far.html HTTP/1.0\r\n", 0), 0u);
    EXPECT_EQ(other.GetRequests()[0].find("Authorization"), std::string::npos);
    // Both hops are counted on the one object. The count matters because following stops at
    // MAX_REDIRECTS.
    EXPECT_EQ(obj->m_nRedirects, 2);
    EXPECT_EQ(Body(*obj), "hello");
}

TEST_F(WebObjectTest, ReplyCutOffMidBodyIsNotComplete) {
    m_server.Queue("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n" +
                   std::string(100, 'b'));
    auto obj = Get(Url("/cut"));
    ASSERT_TRUE(WaitForEnd(*obj));
    EXPECT_EQ(obj->GetBodyLength(), 100);
    // Only 100 of the 1000 announced bytes came. The state is the same as after a whole reply, so
    // code that needs a complete body has to ask IsReplyComplete instead of looking at the state.
    EXPECT_FALSE(obj->IsReplyComplete());
    EXPECT_FALSE(obj->IsCacheable());
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
}

// The announced length, read in 64 bits, decides where the body ends: a shorter body is cut short, a longer
// one is cut at the length, and without a length the body ends when the server closes.
TEST_F(WebObjectTest, TheContentLengthDecidesWhereTheBodyEnds) {
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
    // 2147483648 is one more than a signed 32-bit number holds. 4294967299 cut to 32 bits would be
    // 3, and the three bytes "abc" would wrongly pass for a whole body. A number past 64 bits is
    // held at the largest value. A length of 0 is stored both for "zero announced" and for "none
    // announced", yet the first has no body and the second keeps all 5000 bytes.
    struct {
        const char* pszName;
        std::string strReply;
        bool bStall; // the server keeps the connection open after the reply
        long long nLength;
        std::string strBody;
        bool bWhole;
    } cases[] = {
        {"as long as announced", strHead + "Content-Length: 5\r\n\r\nhello", false, 5, "hello", true},
        {"2^31 announced, ten sent", strHead + "Content-Length: 2147483648\r\n\r\n0123456789", false,
         2147483648LL, "0123456789", false},
        {"2^32 + 3 announced, three sent", strHead + "Content-Length: 4294967299\r\n\r\nabc", false,
         4294967299LL, "abc", false},
        {"past 64 bits", strHead + "Content-Length: 99999999999999999999999\r\n\r\nabc", false,
         9223372036854775807LL, "abc", false},
        {"longer than announced", strHead + "Content-Length: 4\r\n\r\n0123456789", false, 4, "0123", true},
        // The announced end is the end, even when the server does not close.
        {"announced end, open connection", strHead + "Content-Length: 4\r\n\r\nabcdEXTRA", true, 4, "abcd",
         true},
        {"zero announced", strHead + "Content-Length: 0\r\n\r\nnot body", false, 0, "", true},
        {"none announced", strHead + "\r\n" + std::string(5000, 'n'), false, 0, std::string(5000, 'n'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // With bStall set, the connection stays open after the reply, so in that case only the
        // announced length can end the wait.
        m_server.Queue(CScriptedServer::Reply{c.strReply, false, c.bStall});
        auto obj = Get(Url("/len"));
        ASSERT_TRUE(WaitForEnd(*obj));
        EXPECT_EQ(obj->m_nContentLength, c.nLength);
        // Bytes past the announced length are dropped: of "0123456789" with a length of 4, only
        // "0123" is kept, and the reply still counts as whole.
        EXPECT_EQ(Body(*obj), c.strBody);
        EXPECT_EQ(obj->IsReplyComplete(), c.bWhole);
        EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
    }
}

// What is shown is held in memory up to "Maximum Page Size": a page or an item past it ends there, keeps
// what fits, and says so, however the server goes on.
TEST_F(WebObjectTest, APageOrItemLargerThanTheBoundEndsThere) {
    const int nMegabyte = 1024 * 1024;
    m_app.WriteProfileInt("Settings", "Maximum Page Size", 1);
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
    const std::string strGif = "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n";
    // Eight times the bound of one megabyte, 8388608 bytes, which is also the length one of the
    // cases announces.
    const std::string strHuge(8 * nMegabyte, 'b');
    CString strPageText, strItemText;
    strPageText.Format(PAGE_TOO_LARGE_TEXT, 1);
    strItemText.Format(ITEM_TOO_LARGE_TEXT, 1);
    // The bound is inclusive: exactly one megabyte is kept without a message. In the other cases
    // one megabyte is kept and the rest is dropped, whether the stream is body, an endless header
    // line or an image.
    struct {
        const char* pszName;
        std::string strReply;
        bool bItem;
        long long nKept;
        bool bTooLarge;
    } cases[] = {
        {"no length, no end", strHead + "\r\n" + strHuge, false, nMegabyte, true},
        {"an announced length past the bound", strHead + "Content-Length: 8388608\r\n\r\n" + strHuge, false,
         nMegabyte, true},
        {"a header without end", strHead + "X-Filler: " + strHuge, false, nMegabyte, true},
        {"just within the bound", strHead + "\r\n" + std::string(nMegabyte, 'b'), false, nMegabyte, false},
        {"an item without end", strGif + "\r\n" + strHuge, true, nMegabyte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMessageBoxRecorder boxes;
        // The search for the item's text goes through the whole list, so a text left from an
        // earlier case would be found again.
        m_site.m_texts.clear();
        // The item is built with a pointer to the page. Locals are destroyed in reverse order, so
        // declaring the page first lets the item go before it.
        std::unique_ptr<CWebObject> page, item;
        // An item needs a finished page to belong to. The page's reply is queued and used up
        // first, so that the next reply goes to the item.
        if (c.bItem) {
            m_server.Queue(OK_PAGE);
            page = Get(Url("/page.html"));
            ASSERT_TRUE(WaitForEnd(*page));
        }
        // The server keeps the connection open: only the bound ends the reply.
        m_server.Queue(CScriptedServer::Reply{c.strReply, false, c.bTooLarge});
        if (c.bItem) {
            item = std::make_unique<CWebObject>(std::make_unique<CUrl>(Url("/big.gif").c_str()),
                                                CWebObject::KIND_GIF, page.get(), 0, 0, FALSE);
        } else {
            page = Get(Url("/big.html"));
        }
        CWebObject& obj = c.bItem ? *item : *page;
        ASSERT_TRUE(WaitForEnd(obj, 20000));
        EXPECT_EQ(obj.GetBodyLength(), c.nKept);
        EXPECT_EQ(obj.m_nState, CWebObject::STATE_DISCONNECTED);
        // Being cut at the bound counts as incomplete, just like a connection lost in the middle.
        // The case that fits exactly is the only complete one.
        EXPECT_EQ(obj.IsReplyComplete(), !c.bTooLarge);
        // A page says so in a message box; an item of a page in the status bar.
        EXPECT_EQ(boxes.GetCount(), c.bTooLarge && !c.bItem ? 1 : 0);
        if (boxes.GetCount() == 1) {
            EXPECT_EQ(std::string(boxes.GetLast().strText.GetString()), strPageText.GetString());
        }
        const bool bItemTold = std::find(m_site.m_texts.begin(), m_site.m_texts.end(),
                                         std::string(strItemText.GetString())) != m_site.m_texts.end();
        EXPECT_EQ(bItemTold, c.bTooLarge && c.bItem);
        // The buffer holds what is kept and a step more, never the whole stream.
        EXPECT_LE(obj.m_nCapacity, 2 * nMegabyte);
    }
}

TEST_F(WebObjectTest, StopEndsAServerThatNeverAnswers) {
    m_server.Queue(CScriptedServer::Reply{"", false, true});
    auto obj = Get(Url("/never"));
    ASSERT_TRUE(PumpUntil([&] { return obj->m_nState == CWebObject::STATE_WAITING; }));
    // The flag is static and so shared by all objects. It is set while this one waits for its
    // reply, and Stop has to clear it right away, without messages being pumped.
    EXPECT_TRUE(CWebObject::s_bAnimating);
    obj->Stop();
    EXPECT_FALSE(CWebObject::s_bAnimating);
    EXPECT_EQ(m_site.m_texts.back(), "Disconnected");
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
    EXPECT_EQ(obj->m_pElement, nullptr);
    // The condition never holds, so this just lets 200 ms of messages through. An event still on
    // its way from the stopped connection would arrive now and disturb the state checked below.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
    // Stop doesn't count as the end of a reply, so code that waits for that signal won't see one.
    EXPECT_FALSE(obj->m_bEndSignalled);
}

// A server that stops sending for "Network Timeout" seconds ends the retrieval with the sockets' time-out
// text: before the header as a failed connect, after it with what had arrived, as a cut reply.
TEST_F(WebObjectTest, AServerThatFallsSilentTimesOut) {
    // One second keeps the test short. The wait below allows ten, so a slow machine doesn't fail
    // it.
    m_app.WriteProfileInt("Settings", "Network Timeout", 1);
    const std::string strPartial =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100\r\n\r\npart";
    // The outcome depends on how far the reply had come. Without a complete header a page is
    // cancelled; with one, it keeps the body bytes that arrived. An item never cancels its page
    // and becomes an unknown object instead.
    struct {
        const char* pszName;
        std::string strBytes; // sent, then nothing more on an open connection
        bool bItem;
        bool bCancelled; // a page that showed nothing is dropped
        std::string strBody;
    } cases[] = {
        {"nothing at all", "", false, true, ""},
        {"half a header", "HTTP/1.0 200 OK\r\nContent-Type: te", false, true, ""},
        {"part of the body", strPartial, false, false, "part"},
        {"an item that sends nothing", "", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMessageBoxRecorder boxes;
        std::unique_ptr<CWebObject> page, item;
        if (c.bItem) {
            m_server.Queue(OK_PAGE);
            page = Get(Url("/page.html"));
            ASSERT_TRUE(WaitForEnd(*page));
        }
        // Cleared only after the page has loaded, so that the texts of that first retrieval don't
        // take part in the search.
        m_site.m_texts.clear();
        const int nCancelled = m_site.m_nCancelled;
        m_server.Queue(CScriptedServer::Reply{c.strBytes, false, true});
        if (c.bItem)
            item = std::make_unique<CWebObject>(std::make_unique<CUrl>(Url("/img.gif").c_str()),
                                                CWebObject::KIND_GIF, page.get(), 0, 0, FALSE);
        else
            page = Get(Url("/silent"));
        CWebObject& obj = c.bItem ? *item : *page;
        // Waits for the status text and not for the end of a reply, as the text is the same for a
        // retrieval that failed early and for one cut in its body.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return std::find(m_site.m_texts.begin(), m_site.m_texts.end(), NETWORK_TIMEOUT_TEXT) !=
                       m_site.m_texts.end();
            },
            10000));
        // The time-out is recorded here even when the connection itself had been made and only the
        // data stopped.
        EXPECT_EQ(obj.m_nConnectError, WSAETIMEDOUT);
        EXPECT_EQ(m_site.m_nCancelled, nCancelled + (c.bCancelled ? 1 : 0));
        // The time-out text has to be the last one; a "Disconnected" after it would wipe it from
        // the status bar.
        EXPECT_EQ(m_site.m_texts.back(), NETWORK_TIMEOUT_TEXT);
        EXPECT_EQ(boxes.GetCount(), 0);
        if (c.bItem) {
            EXPECT_NE(obj.m_pElement, nullptr);
            EXPECT_EQ(obj.m_nTypeCode, 1);
        } else if (!c.bCancelled) {
            EXPECT_NE(obj.m_pElement, nullptr);
            EXPECT_EQ(Body(obj), c.strBody);
            EXPECT_FALSE(obj.IsReplyComplete());
        }
    }
}

// A connect that is never accepted times out as well: a listener whose queue is full drops the browser's
// connection request, so the connect waits.
TEST_F(WebObjectTest, AConnectThatNeverCompletesTimesOut) {
    m_app.WriteProfileInt("Settings", "Network Timeout", 1);
    const int nListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(nListen, 0);
    // Zeroing the address leaves the port at 0, which lets the system pick a free one. getsockname
    // below reads the chosen port back, and both the filler and the browser connect to it.
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof addr;
    ASSERT_EQ(bind(nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // On Linux a backlog of 0 still leaves room for one completed connection, and the filler takes
    // that place.
    ASSERT_EQ(listen(nListen, 0), 0);
    ASSERT_EQ(getsockname(nListen, reinterpret_cast<sockaddr*>(&addr), &nLength), 0);
    // One connection fills the queue; the listener never accepts.
    const int nFiller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Succeeds although nobody accepts, because the system completes the connection on its own
    // while the queue has room.
    ASSERT_EQ(connect(nFiller, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    CMessageBoxRecorder boxes;
    const int nCancelled = m_site.m_nCancelled;
    // The port is stored in network byte order and has to be converted before it goes into the URL
    // as a number.
    auto obj = Get(Url("/never", ntohs(addr.sin_port)));
    // A failed check here doesn't leave the test, so the two sockets below are still closed.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return std::find(m_site.m_texts.begin(), m_site.m_texts.end(), NETWORK_TIMEOUT_TEXT) !=
                   m_site.m_texts.end();
        },
        10000));
    EXPECT_EQ(obj->m_nConnectError, WSAETIMEDOUT);
    EXPECT_EQ(m_site.m_nCancelled, nCancelled + 1);
    EXPECT_EQ(boxes.GetCount(), 0);
    close(nFiller);
    close(nListen);
}

TEST_F(WebObjectTest, StopFlagFetchesNothing) {
    m_site.m_bStopped = TRUE;
    auto obj = Get(Url("/x"));
    // With the stop flag set, the object is finished as soon as it is constructed: no socket is
    // opened and no status is reported, so nothing has to be pumped.
    EXPECT_TRUE(obj->m_bEnded);
    EXPECT_EQ(obj->m_hSocket, INVALID_SOCKET);
    EXPECT_TRUE(m_site.m_codes.empty());
}

TEST_F(WebObjectTest, HostThatDoesNotResolveFailsTheConnect) {
    // The top-level name "invalid" is reserved and never registered, so the lookup fails on any
    // network. The limit of 20 seconds leaves room for a slow name server.
    auto obj = Get("http://nonexistent.invalid/");
    ASSERT_TRUE(PumpUntil([&] { return obj->m_nState == CWebObject::STATE_CONNECT_FAILED; }, 20000));
    EXPECT_EQ(obj->m_nConnectError, WSAHOST_NOT_FOUND);
    EXPECT_EQ(m_site.m_texts.back(), "Error connecting to nonexistent.invalid");
    EXPECT_EQ(m_site.m_nCancelled, 1);
}

TEST_F(WebObjectTest, LocalFilesAreReadWhole) {
    const std::string strPath = (m_env.Root() / "page.html").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(strPath) << std::string(2500, 'f');
    auto obj = Get("file://" + strPath);
    // No messages are pumped before this check: a file this small is read completely during
    // construction. Larger ones are left in STATE_RECEIVING and continue in steps.
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
    EXPECT_EQ(Body(*obj), std::string(2500, 'f'));
    EXPECT_STREQ(obj->m_strContentType, "text/html");

    CMessageBoxRecorder boxes;
    // The failure is also reported during construction, so box and cancellation can be checked
    // right away.
    auto missing = Get("file://" + strPath + ".none");
    ASSERT_EQ(boxes.GetCount(), 1);
    EXPECT_EQ(boxes.GetLast().strText.Find("Unable to Open File \""), 0);
    EXPECT_EQ(m_site.m_nCancelled, 1);
}

// A server may send the browser on only within its own protocol: a Location that names a local file or
// another scheme ends the retrieval with a status text, reads nothing and tells the page nothing.
TEST_F(WebObjectTest, ARedirectToAnotherSchemeIsNotFollowed) {
    const std::string strSecret = (m_env.Root() / "secret.txt").string();
    std::ofstream(strSecret) << "local secret";
    // The schemes are expected in lower case, so "FILE:" has to be recognized as "file". The
    // targets include one that exists, one that doesn't and one without an end; the result must be
    // the same for each, so the page learns nothing about the file.
    struct {
        const char* pszLocation;
        const char* pszScheme;
    } cases[] = {
        {"file://", "file"}, // followed by the secret's path
        {"file:///dev/zero", "file"},
        {"file:///no/such/file", "file"},
        {"FILE:///etc/passwd", "file"},
        {"ftp://127.0.0.1/pub/file", "ftp"},
        {"gopher://127.0.0.1/1/", "gopher"},
    };
    for (const auto& c : cases) {
        std::string strLocation = c.pszLocation;
        if (strLocation == "file://")
            strLocation += strSecret;
        SCOPED_TRACE(strLocation);
        CMessageBoxRecorder boxes;
        m_site.m_texts.clear();
        const int nCancelled = m_site.m_nCancelled;
        const size_t nRequests = m_server.GetRequests().size();
        m_server.Queue("HTTP/1.0 302 Found\r\nLocation: " + strLocation +
                       "\r\nContent-Type: text/html\r\n\r\nmoved");
        auto obj = Get(Url("/moved"));
        // A refused redirect cancels the pending page, and that count is what the wait looks at.
        // The body "moved" isn't shown in its place.
        ASSERT_TRUE(PumpUntil([&] { return m_site.m_nCancelled > nCancelled; }, 5000));
        EXPECT_EQ(boxes.GetCount(), 0);
        EXPECT_EQ(obj->m_pElement, nullptr);
        EXPECT_EQ(Body(*obj), "");
        EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
        CString strText;
        strText.Format(REDIRECT_REFUSED_TEXT, c.pszScheme);
        ASSERT_FALSE(m_site.m_texts.empty());
        EXPECT_EQ(m_site.m_texts.back(), strText.GetString());
        // Exactly one more request: the one that was answered with the redirect.
        EXPECT_EQ(m_server.GetRequests().size(), nRequests + 1);
    }

    // An item sent elsewhere becomes an unknown object, as one that cannot be fetched.
    m_server.Queue(OK_PAGE);
    auto page = Get(Url("/page.html"));
    ASSERT_TRUE(WaitForEnd(*page));
    m_server.Queue("HTTP/1.0 302 Found\r\nLocation: file://" + strSecret + "\r\n\r\n");
    CWebObject item(std::make_unique<CUrl>(Url("/img.gif").c_str()), CWebObject::KIND_GIF, page.get(), 0, 0,
                    FALSE);
    // Waits for the item's own end flag, because the refusal cancels a page only when the page
    // itself was redirected. The item gets an element of type 1 and no body.
    ASSERT_TRUE(PumpUntil([&] { return item.m_bEnded; }));
    EXPECT_NE(item.m_pElement, nullptr);
    EXPECT_EQ(item.m_nTypeCode, 1);
    EXPECT_EQ(Body(item), "");
}

// Only a plain file is read as a page: a pipe, a device or a folder gets the open-failure message at once.
// A plain file is read in steps, as far as "Maximum Page Size".
TEST_F(WebObjectTest, OnlyPlainFilesAreReadAndOnlyAsFarAsTheBound) {
    const fs::path fifo = m_env.Root() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe without a writer waits, and /dev/zero has no end, so the kind of file has to
    // be settled before it is read. /dev/null would otherwise pass for an empty page, and a folder
    // isn't readable as a file.
    const std::string names[] = {fifo.string(), "/dev/zero", "/dev/null", m_env.Root().string()};
    int nCancelled = m_site.m_nCancelled;
    for (const std::string& strName : names) {
        SCOPED_TRACE(strName);
        CMessageBoxRecorder boxes;
        auto obj = Get("file://" + strName);
        ASSERT_EQ(boxes.GetCount(), 1);
        EXPECT_EQ(std::string(boxes.GetLast().strText.GetString()),
                  "Unable to Open File \"" + strName + "\"");
        // Each refused name cancels once, so the expected count is raised along with the loop.
        EXPECT_EQ(m_site.m_nCancelled, ++nCancelled);
        EXPECT_EQ(Body(*obj), "");
    }

    // A large file comes in steps between the window's messages; Stop ends the reading at once.
    const int nMegabyte = 1024 * 1024;
    const fs::path big = m_env.Root() / "big.html";
    std::ofstream(big) << std::string(5 * nMegabyte, 'f');
    {
        CMessageBoxRecorder boxes;
        auto obj = Get("file://" + big.string());
        // Construction has read a part at most; the rest needs pumped messages, which is why the
        // object is still receiving here. The whole five megabytes arrive under the default bound.
        EXPECT_LT(obj->GetBodyLength(), 5 * nMegabyte);
        EXPECT_EQ(obj->m_nState, CWebObject::STATE_RECEIVING);
        ASSERT_TRUE(PumpUntil([&] { return obj->m_nState == CWebObject::STATE_DISCONNECTED; }, 20000));
        EXPECT_EQ(obj->GetBodyLength(), 5 * nMegabyte);
        EXPECT_EQ(boxes.GetCount(), 0);

        auto stopped = Get("file://" + big.string());
        // Remembers how much the first step read, so that the check after the next page can tell
        // whether a late step added more.
        const int nRead = stopped->GetBodyLength();
        stopped->Stop();
        // Stop has to let go of the file and the step timer at once. A timer left running would go
        // on reading for a stopped object.
        EXPECT_EQ(stopped->m_pLocalFile, nullptr);
        EXPECT_EQ(stopped->m_nLocalStepTimer, 0u);
        // A page read after it comes whole: no step of the stopped one is left to run.
        auto next = Get("file://" + big.string());
        ASSERT_TRUE(PumpUntil([&] { return next->m_nState == CWebObject::STATE_DISCONNECTED; }, 20000));
        EXPECT_EQ(stopped->GetBodyLength(), nRead);
    }

    // Past "Maximum Page Size" the reading ends with a message, and what fits is kept.
    m_app.WriteProfileInt("Settings", "Maximum Page Size", 1);
    CMessageBoxRecorder boxes;
    auto obj = Get("file://" + big.string());
    // The message marks the end of the reading. Of five megabytes the first is kept, and the file
    // is closed as after a complete read.
    ASSERT_TRUE(PumpUntil([&] { return boxes.GetCount() > 0; }, 20000));
    EXPECT_EQ(obj->GetBodyLength(), nMegabyte);
    ASSERT_EQ(boxes.GetCount(), 1);
    CString strText;
    strText.Format(PAGE_TOO_LARGE_TEXT, 1);
    EXPECT_EQ(std::string(boxes.GetLast().strText.GetString()), strText.GetString());
    EXPECT_EQ(obj->m_nState, CWebObject::STATE_DISCONNECTED);
    EXPECT_EQ(obj->m_pLocalFile, nullptr);
}

TEST_F(WebObjectTest, LocalFileNamesWithDrives) {
    const std::string strPath = (m_env.Root() / "drive.html").string(); // absolute, on drive Z:
    std::ofstream(strPath) << "drive";
    const std::string forms[] = {
        "file://" + strPath,
        "file:///Z:" + strPath,
        "file:///Z|" + strPath,
        "file:Z:" + strPath,
    };
    for (const std::string& strUrl : forms) {
        SCOPED_TRACE(strUrl);
        CMessageBoxRecorder boxes;
        auto obj = Get(strUrl);
        EXPECT_EQ(boxes.GetCount(), 0);
        EXPECT_EQ(Body(*obj), "drive");
    }
}

TEST_F(WebObjectTest, ItemWhoseConnectFailsBecomesAnUnknownObject) {
    int nDeadPort = 0;
    {
        // Started only to get a port that was free a moment ago. Destroying the server at the end
        // of the block closes it, so a connect there is refused at once instead of timing out.
        CScriptedServer gone;
        ASSERT_TRUE(gone.Start());
        nDeadPort = gone.GetPort();
    } // the port now refuses connections
    m_server.Queue(OK_PAGE);
    auto page = Get(Url("/page.html"));
    ASSERT_TRUE(WaitForEnd(*page));
    CWebObject item(std::make_unique<CUrl>(Url("/img.gif", nDeadPort).c_str()), CWebObject::KIND_GIF,
                    page.get(), 0, 0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return item.m_bEnded; }));
    EXPECT_NE(item.m_pElement, nullptr);
    EXPECT_EQ(item.m_nTypeCode, 1);
    EXPECT_FALSE(item.IsSizePending());
    // The failure of an item must not cancel the page it belongs to.
    EXPECT_EQ(m_site.m_nCancelled, 0);
}

TEST_F(WebObjectTest, ProxyWithoutServerNameGoesDirect) {
    m_app.WriteProfileInt("Settings", "Proxy Enabled", 1);
    m_app.WriteProfileString("Settings", "Proxy Server", "");
    m_server.Queue(OK_PAGE);
    CWebObject obj(std::make_unique<CUrl>(Url("/form").c_str()), TRUE, "q=1", FALSE);
    ASSERT_TRUE(WaitForEnd(obj));
    // The setting is on, but without a server name the object turns the proxy off for itself. The
    // request line then has just the path, not the full URL that a proxy would get.
    EXPECT_FALSE(obj.m_bProxyEnabled);
    ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
    EXPECT_EQ(m_server.GetRequests()[0].rfind("POST /form HTTP/1.0\r\n", 0), 0u);
    // A POST announces itself with this text, where a GET shows "Requesting Page".
    EXPECT_NE(std::find(m_site.m_texts.begin(), m_site.m_texts.end(), "Submitting Query"),
              m_site.m_texts.end());
}

// Adds a real nginx to the fixture, to check redirects and authorization against replies that
// weren't written for the tests. The scripted server runs as well but isn't used here.
class WebObjectNginxTest : public WebObjectTest {
protected:
    void SetUp() override {
        // The base has to come first, since it sets up the application, the settings key and the
        // recorded site that the retrievals need.
        WebObjectTest::SetUp();
        m_pNginx = std::make_unique<CNginxServer>(m_env.Root() / "nginx");
        ASSERT_TRUE(m_pNginx->Start()) << m_pNginx->GetError();
    }
    std::unique_ptr<CNginxServer> m_pNginx;
};

TEST_F(WebObjectNginxTest, RealServerRedirectsAndAuthorization) {
    auto moved = Get(m_pNginx->GetUrl("/moved"));
    ASSERT_TRUE(WaitForEnd(*moved));
    EXPECT_EQ(moved->m_nStatusCode, 200);
    // After a redirect the object's URL is the one finally reached, not the one asked for.
    EXPECT_STREQ(moved->GetUrl()->GetPath(), "/index.html");

    auto loop = Get(m_pNginx->GetUrl("/loop"));
    ASSERT_TRUE(WaitForEnd(*loop));
    // A redirect that leads back to itself is followed MAX_REDIRECTS times. After that the last
    // 302 reply is shown as the page, so the retrieval ends normally instead of failing.
    EXPECT_EQ(loop->m_nRedirects, CWebObject::MAX_REDIRECTS);
    EXPECT_EQ(loop->m_nStatusCode, 302);

    int nAsked = 0;
    CAuthorizationDlg::SetModalHook([&](CAuthorizationDlg& dlg) -> INT_PTR {
        ++nAsked;
        dlg.m_strUser = "ann";
        dlg.m_strPassword = "secret";
        return IDOK;
    });
    auto priv = Get(m_pNginx->GetUrl("/private/"));
    ASSERT_TRUE(WaitForEnd(*priv));
    // One question is enough: the answer goes out with the repeated request, and nginx accepts it.
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(priv->m_nStatusCode, 200);

    // The redirect to another host name does not take the credentials along: it is asked again.
    CAuthorizationDlg::SetModalHook([&](CAuthorizationDlg&) -> INT_PTR {
        ++nAsked;
        return IDCANCEL;
    });
    auto elsewhere = Get(m_pNginx->GetUrl("/elsewhere"));
    ASSERT_TRUE(WaitForEnd(*elsewhere));
    // The count runs on from the first hook, so 2 means one new question. The server may be the
    // same machine, but "localhost" is another host name and therefore another origin, and the
    // stored login isn't used. Cancelling leaves the 401 reply as the page.
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(elsewhere->m_nStatusCode, 401);
    EXPECT_STREQ(elsewhere->GetUrl()->GetHost(), "localhost");
}

} // namespace
