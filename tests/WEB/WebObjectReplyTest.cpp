// What a web object makes of a reply, whatever pieces it arrives in: a table of replies, each fed in one
// piece, byte by byte and split at every position, with the same outcome every time.
#include "WEB/AuthorizationDlg.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records the document's side of a retrieval in the order it is asked.
class CReplySite : public CWebObjectSite {
public:
    // With no credentials known, a 401 has to go to the dialog, which the log then shows as "ask".
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override {
        strUser.Empty();
        strPassword.Empty();
        strOrigin.Empty();
    }
    // Leaves no trace in the log, so the expected logs say nothing about credentials being stored.
    void SetCredentials(const CString&, const CString&, const CString&) override {}
    // Nothing connects: a start (the first, or after a redirect) ends before its socket is made.
    BOOL IsStopped() override { return TRUE; }
    void SetPendingReleased(BOOL) override {}
    // Every entry starts with a blank and is appended, so the log reads as one line in call order,
    // such as " status4 activate status3".
    void CancelPending() override { m_log += " cancel"; }
    void ActivatePendingPage() override { m_log += " activate"; }
    void AddDownload(CWebObject*) override { m_log += " download"; }
    void RemoveDownload(CWebObject*) override { m_log += " remove"; }
    // Only the state code is logged. The text is left out, so a change of wording does not touch
    // the table.
    void ShowTransferStatus(int nStateCode, const CString&) override {
        m_log += " status" + std::to_string(nStateCode);
    }

    std::string m_log;
};

// A web object that stands where a connected one waits for its reply, fed by the test.
class CFedObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    using CWebObject::OnClose;
    // The start made by the constructor ended early because the site reports a stop, which leaves
    // the object ended and closed. Clearing both flags lets OnData take bytes. The start count is
    // left alone, so it stands at 1 while the first reply is fed. The last flag lets a page be
    // activated when its element is made, which gives the "activate" in the log.
    void AwaitReply() {
        m_bEnded = FALSE;
        m_bClosed = FALSE;
        m_bActivateOnElement = TRUE;
    }
};

// The directory in the path matters for relative addresses: "../moved.html" resolves to
// "/moved.html" on the same host and port, and so does "/login.html" to its own path.
const char BASE_URL[] = "http://127.0.0.1:1/dir/a.html";

// A body as the outcome shows it: a long one by its length, its ends and a checksum.
std::string BodyText(const std::string& strBody) {
    // Up to 80 characters are shown whole, so the subtraction for the last 8 below cannot go under
    // zero. The hash is compared only with one made in the same process, which is all that
    // std::hash promises to keep equal.
    if (strBody.size() <= 80)
        return strBody;
    return std::to_string(strBody.size()) + " bytes " + strBody.substr(0, 24) + "..." +
           strBody.substr(strBody.size() - 8) + " #" + std::to_string(std::hash<std::string>{}(strBody));
}

// Everything of a retrieval that its reply decides.
std::string Describe(const CWebObject& obj, const CWebObject& page, const std::string& strLog) {
    // One string holds the whole outcome, so a single comparison covers it and a failure prints
    // every value side by side. The expected bytes come from the page, not from the object fed,
    // because an item's length is counted on its page: the GIF row expects 3 there. A null body is
    // turned into an empty text, as a std::string cannot be made from a null pointer.
    std::ostringstream out;
    out << "complete=" << obj.m_bHeaderComplete << " status=" << obj.m_nStatusCode << " type='"
        << obj.m_strContentType.GetString() << "' code=" << obj.m_nTypeCode
        << " length=" << obj.m_nContentLength << " expected=" << page.m_nExpectedBytes
        << " offset=" << obj.m_nBodyOffset << " body='"
        << BodyText(obj.GetBody() ? std::string(obj.GetBody(), static_cast<size_t>(obj.GetBodyLength())) : "")
        << "' starts=" << obj.m_nStartCount << " url=" << (obj.GetUrl() ? obj.GetUrl()->GetText() : "-")
        << " element=" << (obj.m_pElement != nullptr) << " log:" << strLog;
    return out.str();
}

// The members stand in the order in which Describe prints them, and the table rows fill them by
// position. A new member therefore needs a place in both Describe functions and in every row.
struct CExpected {
    bool bComplete;
    // Stays 0 when no status could be read, and is 0 again after a new start.
    int nStatus;
    const char* pszType;
    // In the table 1 goes with an unknown object, 2 with HTML, 3 with plain text and 4 with a GIF.
    // It is 0 after a redirect or a repeated request, when no reply has been read yet.
    int nCode;
    // The last Content-Length of the header, whereas nExpected keeps the first: lengths of 3 and
    // then 7 give 7 here and 3 there. A negative length counts as 0 in both.
    int nLength;
    int nExpected;
    // The size of the header with its empty line, so the index where the body begins. It is 0 when
    // no header end was found and the whole reply is the body.
    int nOffset;
    std::string strBody;
    // 1 is the start made by the constructor; 2 means that a redirect or an accepted login started
    // the object again.
    int nStarts;
    const char* pszUrl;
    bool bElement;
    const char* pszLog; // what the document and the dialog were asked, in order
};

// Must print the same labels in the same order as the Describe for web objects, because the two
// strings are compared as they are. Change both together.
std::string Describe(const CExpected& e) {
    std::ostringstream out;
    out << "complete=" << e.bComplete << " status=" << e.nStatus << " type='" << e.pszType
        << "' code=" << e.nCode << " length=" << e.nLength << " expected=" << e.nExpected
        << " offset=" << e.nOffset << " body='" << BodyText(e.strBody) << "' starts=" << e.nStarts
        << " url=" << e.pszUrl << " element=" << e.bElement << " log:" << e.pszLog;
    return out.str();
}

// One reply and its single outcome, which has to hold for every way of cutting the reply into
// pieces.
struct CReplyCase {
    const char* pszName;
    std::string strReply;
    bool bItem;      // an embedded image of a page, not the page itself
    INT_PTR nAnswer; // what the authorization dialog answers
    CExpected expected;
};

// Run does the work: it builds fresh objects, feeds one reply and returns the outcome as text. The
// site, the registry key and the dialog hook are set up around it.
class WebObjectReplyTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        // Has to be in place before an object is built, since the constructor already starts a
        // retrieval and asks the site whether to stop.
        CWebObject::SetSiteOverride(&m_site);
    }
    void TearDown() override {
        // The hook refers to the arguments of a Run that has returned, and the override to a
        // member of this fixture. Both are static and would otherwise outlive what they point to.
        CAuthorizationDlg::SetModalHook({});
        CWebObject::SetSiteOverride(nullptr);
    }

    // Feeds the reply in the given pieces (their lengths add up to the reply's), then the peer closes.
    // Feeding stops where a connected object would read no more: once it has closed or started again.
    std::string Run(const CReplyCase& c, const std::vector<size_t>& pieces) {
        // Set anew by each run, as the answer belongs to the case. Logging "ask" shows whether the
        // dialog came before or after the other calls.
        CAuthorizationDlg::SetModalHook([&](CAuthorizationDlg&) -> INT_PTR {
            m_site.m_log += " ask";
            return c.nAnswer;
        });
        // A page is built even for an item, which needs one to belong to. It is declared before
        // the item and so destroyed after it, which keeps the item's pointer to it good.
        auto pPage = std::make_unique<CFedObject>(std::make_unique<CUrl>(BASE_URL), FALSE, CString(), FALSE);
        std::unique_ptr<CFedObject> pItem;
        if (c.bItem)
            pItem = std::make_unique<CFedObject>(std::make_unique<CUrl>("http://127.0.0.1:1/i.gif"),
                                                 CWebObject::KIND_GIF, pPage.get(), 0, 0, FALSE);
        CFedObject& obj = pItem ? *pItem : *pPage;
        // After construction the object counts as closed, and without this call the loop below
        // would feed it nothing.
        obj.AwaitReply();
        // Drops what the constructors reported, so the log holds only what the reply causes.
        m_site.m_log.clear();
        // This value is static and would carry over from the previous run. Resetting it gives
        // every run the same beginning, so the status entries do not depend on which case came
        // before.
        CWebObject::s_nLastStateShown = 0;
        size_t nAt = 0;
        for (size_t n : pieces) {
            // After a redirect or a repeated request the count is 2, and the remaining pieces
            // belong to the reply that was given up. They must not be taken for the start of the
            // next one.
            if (obj.IsClosed() || obj.m_nStartCount != 1)
                break;
            obj.OnData(c.strReply.data() + nAt, static_cast<int>(n));
            nAt += n;
        }
        // An error code of 0 is an orderly close by the peer. For a reply whose header never
        // ended, this is the moment when it is settled that all of it is body.
        if (!obj.IsClosed())
            obj.OnClose(0);
        return Describe(obj, *pPage, m_site.m_log);
    }

    CWinApp m_app{"web"};
    // The static site override points at this member, so it must not be replaced while a test
    // runs.
    CReplySite m_site;
};

// Defined above BIG_CASES on purpose: objects of one source file are initialized from top to
// bottom, and that table copies this string.
const std::string BIG(CWebObject::MAX_HEADER, 'a');

// A header of exactly nTotal bytes, its empty line included.
std::string HeaderOf(size_t nTotal) {
    // The head is 50 bytes and the tail 4, so nTotal must be at least 54; anything less would wrap
    // the unsigned padding length. For 60 bytes the padding is 6 letters.
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nX-Pad: ";
    const std::string strTail = "\r\n\r\n";
    return strHead + std::string(nTotal - strHead.size() - strTail.size(), 'p') + strTail;
}

const CReplyCase CASES[] = {
    {"CR LF lines",
     "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nbody",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 4, 4, 64, "body", 1, BASE_URL, true, " status4 activate status3"}},
    {"bare LF lines",
     "HTTP/1.0 200 OK\nContent-Type: text/plain\n\nbody",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 0, 0, 42, "body", 1, BASE_URL, true, " status4 activate status3"}},
    {"mixed line ends",
     "HTTP/1.0 200 OK\r\nContent-Type: text/plain\n\r\nb",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 0, 0, 44, "b", 1, BASE_URL, true, " status4 activate status3"}},
    {"blanks around names and values, any case",
     "http/1.0   404 Not Found\r\n  content-TYPE :   text/plain  \r\n\r\nnf",
     false,
     IDCANCEL,
     {true, 404, "text/plain", 3, 0, 0, 61, "nf", 1, BASE_URL, true, " status4 activate status3"}},
    {"no content type: the requested kind",
     "HTTP/1.0 200 OK\r\n\r\nplain",
     false,
     IDCANCEL,
     {true, 200, "", 2, 0, 0, 19, "plain", 1, BASE_URL, true, " status4 activate status3"}},
    {"no status line is still a header",
     "Content-Type: text/plain\r\n\r\nhello",
     false,
     IDCANCEL,
     {true, 0, "text/plain", 3, 0, 0, 28, "hello", 1, BASE_URL, true, " status4 activate status3"}},
    {"status line after another line",
     "Content-Type: text/plain\r\nHTTP/1.0 404 Not Found\r\n\r\nx",
     false,
     IDCANCEL,
     {true, 404, "text/plain", 3, 0, 0, 52, "x", 1, BASE_URL, true, " status4 activate status3"}},
    {"first readable status counts",
     "HTTP/1.0 abc\r\nHTTP/1.0 000 Zero\r\nHTTP/1.1 204 No Content\r\nHTTP/1.0 500 Error\r\n\r\n",
     false,
     IDCANCEL,
     {true, 204, "", 2, 0, 0, 80, "", 1, BASE_URL, true, " status4 activate status3"}},
    {"status after a tab or too short",
     "HTTP/1.0\t200 OK\r\nHTTP/1.0 20\r\n\r\nz",
     false,
     IDCANCEL,
     {true, 0, "", 2, 0, 0, 32, "z", 1, BASE_URL, true, " status4 activate status3"}},
    {"empty line pair first",
     "\r\n\r\nbody",
     false,
     IDCANCEL,
     {true, 0, "", 2, 0, 0, 4, "body", 1, BASE_URL, true, " status4 activate status3"}},
    {"one empty line first",
     "\nHTTP/1.0 200 OK\nContent-Type: text/plain\n\nx",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 0, 0, 43, "x", 1, BASE_URL, true, " status4 activate status3"}},
    {"CR alone stays in the line",
     "HTTP/1.0 200\rOK\r\nContent-Length: 2\r3\r\n\r\nab",
     false,
     IDCANCEL,
     {true, 200, "", 2, 2, 2, 40, "ab", 1, BASE_URL, true, " status4 activate status3"}},
    {"CR CR LF ends a line but is no empty line",
     "HTTP/1.0 200 OK\r\r\nContent-Type: text/plain\r\r\n\r\r\nx",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, "HTTP/1.0 200 OK\r\r\nContent-Type: text/plain\r\r\n\r\r\nx", 1,
      BASE_URL, true, " status4 activate status3"}},
    {"two content lengths: the first is expected, the last kept",
     "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 7\r\n\r\n1234567",
     false,
     IDCANCEL,
     {true, 200, "", 2, 7, 3, 57, "1234567", 1, BASE_URL, true, " status4 activate status3"}},
    {"content length read as a number",
     "HTTP/1.0 200 OK\r\nContent-Length: 12:30 x\r\n\r\n123456789012",
     false,
     IDCANCEL,
     {true, 200, "", 2, 12, 12, 44, "123456789012", 1, BASE_URL, true, " status4 activate status3"}},
    {"negative content length",
     "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nab",
     false,
     IDCANCEL,
     {true, 200, "", 2, 0, 0, 39, "ab", 1, BASE_URL, true, " status4 activate status3"}},
    {"a line without a colon is a name alone",
     "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Type\r\n\r\nx",
     false,
     IDCANCEL,
     {true, 200, "", 2, 0, 0, 59, "x", 1, BASE_URL, true, " status4 activate status3"}},
    {"a continuation line is a line of its own",
     "HTTP/1.0 200 OK\r\nX-Long: a\r\n\tContent-Type: text/plain\r\n\r\nx",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 0, 0, 57, "x", 1, BASE_URL, true, " status4 activate status3"}},
    {"Location on a 200 redirects",
     "HTTP/1.0 200 OK\r\nLocation: http://h.invalid/next.html\r\n\r\nignored",
     false,
     IDCANCEL,
     {false, 0, "", 0, 0, 0, 0, "", 2, "http://h.invalid/next.html", false, " status4 status3"}},
    {"URI resolved against the request, the last one wins",
     "HTTP/1.0 302 Found\r\nLocation: /first.html\r\nURI: ../moved.html\r\n\r\n",
     false,
     IDCANCEL,
     {false, 0, "", 0, 0, 0, 0, "", 2, "http://127.0.0.1:1/moved.html", false, " status4 status3"}},
    {"a Location that does not parse is dropped",
     "HTTP/1.0 302 Found\r\nLocation: http://h:99999/\r\nContent-Type: text/plain\r\n\r\nmoved",
     false,
     IDCANCEL,
     {true, 302, "text/plain", 3, 0, 0, 75, "moved", 1, BASE_URL, true, " status4 activate status3"}},
    {"401 answered with Cancel shows the reply",
     "HTTP/1.0 401 Unauthorized\r\nContent-Type: text/plain\r\n\r\ndenied",
     false,
     IDCANCEL,
     {true, 401, "text/plain", 3, 0, 0, 55, "denied", 1, BASE_URL, true, " status4 ask activate status3"}},
    {"401 answered with OK starts again",
     "HTTP/1.0 401 Unauthorized\r\nContent-Type: text/plain\r\n\r\ndenied",
     false,
     IDOK,
     {false, 0, "", 0, 0, 0, 0, "", 2, BASE_URL, false, " status4 ask status3"}},
    {"401 with a Location asks first, then follows it",
     "HTTP/1.0 401 Unauthorized\r\nLocation: /login.html\r\n\r\n",
     false,
     IDCANCEL,
     {false, 0, "", 0, 0, 0, 0, "", 2, "http://127.0.0.1:1/login.html", false, " status4 ask status3"}},
    {"the header never ends: all is body",
     "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nabc",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 9, 9, 0,
      "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nabc", 1, BASE_URL, true,
      " status4 activate status3"}},
    {"the reply ends after one line end",
     "HTTP/1.0 200 OK\r\n",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, "HTTP/1.0 200 OK\r\n", 1, BASE_URL, true,
      " status4 activate status3"}},
    {"the reply ends in a CR",
     "HTTP/1.0 200 OK\r\n\r",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, "HTTP/1.0 200 OK\r\n\r", 1, BASE_URL, true,
      " status4 activate status3"}},
    {"nothing but text",
     "just some text",
     false,
     IDCANCEL,
     {true, 0, "text/html", 2, 0, 0, 0, "just some text", 1, BASE_URL, true, " status4 activate status3"}},
    {"an item without a type is a GIF",
     "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nGIF",
     true,
     IDCANCEL,
     {true, 200, "", 4, 3, 3, 38, "GIF", 1, "http://127.0.0.1:1/i.gif", true,
      " status4 status0 status4 status3"}},
    {"an HTML item is an unknown object and reads no more",
     "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>",
     true,
     IDCANCEL,
     {true, 200, "text/html", 1, 0, 0, 0, "", 1, "http://127.0.0.1:1/i.gif", true, " status4 status3"}},
    {"an item without a header is an unknown object",
     "GIF89a",
     true,
     IDCANCEL,
     {true, 0, "?????", 1, 0, 0, 0, "", 1, "http://127.0.0.1:1/i.gif", true, " status4 status3"}},
};

// Replies too long to feed at every split: in one piece, in reads of 1024 bytes and split around the limit.
const CReplyCase BIG_CASES[] = {
    {"a header line longer than any header",
     "HTTP/1.0 200 OK\r\nX: " + BIG,
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, "HTTP/1.0 200 OK\r\nX: " + BIG, 1, BASE_URL, true,
      " status4 activate status3"}},
    {"a header that ends at the limit",
     HeaderOf(CWebObject::MAX_HEADER) + "end",
     false,
     IDCANCEL,
     {true, 200, "text/plain", 3, 0, 0, CWebObject::MAX_HEADER, "end", 1, BASE_URL, true,
      " status4 activate status3"}},
    {"a header that ends two bytes past the limit, whatever the reads",
     HeaderOf(CWebObject::MAX_HEADER + 2) + "end",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, HeaderOf(CWebObject::MAX_HEADER + 2) + "end", 1, BASE_URL, true,
      " status4 activate status3"}},
    {"a header that does not end before the limit",
     HeaderOf(CWebObject::MAX_HEADER + 10) + "end",
     false,
     IDCANCEL,
     {true, 200, "text/html", 2, 0, 0, 0, HeaderOf(CWebObject::MAX_HEADER + 10) + "end", 1, BASE_URL, true,
      " status4 activate status3"}},
};

} // namespace

// The pieces of a reply of n bytes: in one piece, byte by byte, and split in two at each of nSplits.
std::vector<std::pair<std::string, std::vector<size_t>>> PiecesOf(size_t n,
                                                                  const std::vector<size_t>& splits) {
    // The two fixed ways come first, and LongRepliesGiveOneOutcomeInAnyPieces relies on "byte by
    // byte" being the second. Cuts at 0 or at n and beyond are skipped, as they would leave an
    // empty or oversized piece. For n = 6 a cut at 4 gives pieces of 4 and 2.
    std::vector<std::pair<std::string, std::vector<size_t>>> ways = {
        {"in one piece", {n}}, {"byte by byte", std::vector<size_t>(n, 1)}};
    for (size_t nSplit : splits)
        if (nSplit > 0 && nSplit < n)
            ways.push_back({"split at " + std::to_string(nSplit), {nSplit, n - nSplit}});
    return ways;
}

// A reply of n bytes is run n + 1 times: whole, byte by byte and cut at each of the n - 1 inner
// positions. The 17 bytes of "HTTP/1.0 200 OK\r\n" make 18 runs. This catches a line end or the
// empty line being missed because it was divided between two reads.
TEST_F(WebObjectReplyTest, EveryReplyGivesOneOutcomeInAnyPieces) {
    CMessageBoxRecorder boxes;
    for (const CReplyCase& c : CASES) {
        SCOPED_TRACE(c.pszName);
        const size_t n = c.strReply.size();
        std::vector<size_t> splits;
        for (size_t i = 1; i < n; ++i)
            splits.push_back(i);
        // Built once for each case, because the outcome must not depend on the pieces.
        const std::string strExpected = Describe(c.expected);
        // The first way that differs tells enough.
        for (const auto& [strWay, pieces] : PiecesOf(n, splits)) {
            // Each run builds new objects, so nothing read in one way of feeding reaches the next.
            const std::string strGot = Run(c, pieces);
            // Compared by hand first, so that the loop can be left after the one failure reported
            // below.
            if (strGot != strExpected) {
                EXPECT_EQ(strGot, strExpected) << strWay;
                break;
            }
        }
    }
    // Covers all cases at once: no reply, however malformed, may raise a message box.
    EXPECT_EQ(boxes.GetCount(), 0);
}

TEST_F(WebObjectReplyTest, LongRepliesGiveOneOutcomeInAnyPieces) {
    // The cuts lie around the limit. A header of exactly MAX bytes has its closing CR LF CR LF at
    // MAX - 4 to MAX - 1, so the cuts fall just before it, at each place inside it and just after
    // it. The cuts at 1 and n - 1 add a tiny first and a tiny last piece.
    const size_t MAX = CWebObject::MAX_HEADER;
    for (const CReplyCase& c : BIG_CASES) {
        SCOPED_TRACE(c.pszName);
        const size_t n = c.strReply.size();
        const std::string strExpected = Describe(c.expected);
        // Byte by byte is left out: every piece would scan the whole header again.
        auto ways = PiecesOf(n, {1, MAX - 4, MAX - 3, MAX - 2, MAX - 1, MAX, n - 1});
        // Removes the second way, which is "byte by byte" by the order PiecesOf builds them in.
        ways.erase(ways.begin() + 1);
        // The lengths must add up to n, as Run moves through the reply by them. For 2500 bytes
        // they are 1024, 1024 and 452.
        std::vector<size_t> reads(n / 1024, 1024);
        // Without this check a reply of a whole number of reads would end with an empty piece.
        if (n % 1024)
            reads.push_back(n % 1024);
        ways.push_back({"in reads of 1024", reads});
        // There are nine ways at most here, so each one that differs is reported, which shows at
        // which cut the outcome changes.
        for (const auto& [strWay, pieces] : ways)
            EXPECT_EQ(Run(c, pieces), strExpected) << strWay;
    }
}
