// The web document's lists: the back/forward list in memory, the "History List" in the profile and the
// URL box it fills, and what the URL box does with the entered text.
#include "WEB/WebDoc.h"
#include "WEB/Url.h"
#include "WEB/WebApp.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The browser's application without its start, so that the profile is the browser's own.
class CProfileApp : public CWebApp {
public:
    CProfileApp() {
        // The command line points into m_strLine's own buffer, so it stays valid only while this
        // object lives and the string is left unchanged.
        m_lpCmdLine = m_strLine.data();
        m_hInstance = GetModuleHandle(nullptr);
    }

private:
    std::string m_strLine;
};

// Each test gets a fresh application and document; the helpers read the two lists back as plain
// vectors, so that a test can compare contents and order at once.
class WebDocTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CProfileApp>();
        // A failed start ends SetUp here with m_pDoc still null; TearDown still runs, and
        // resetting a null pointer does nothing.
        ASSERT_TRUE(m_pApp->InitApplication());
        m_pDoc = std::make_unique<CWebDoc>();
    }
    void TearDown() override {
        // The document goes before the application, the reverse of the order in SetUp.
        m_pDoc.reset();
        m_pApp.reset();
    }
    std::vector<std::string> History() {
        std::vector<std::string> entries;
        // The bound lies above the 64 entries expected, so a list that grew too long shows up as a
        // wrong size instead of being cut off here.
        for (int i = 0; i < 70; ++i) {
            CString strName;
            strName.Format("HistoryList%d", i);
            CString strEntry = m_pApp->GetProfileString("History List", strName, "");
            // A missing entry reads as the empty default, so the list ends at the first gap and
            // anything stored after it is not seen.
            if (strEntry.IsEmpty())
                break;
            entries.emplace_back(strEntry);
        }
        return entries;
    }
    void Visit(const std::string& strUrl) {
        // The CUrl is gone when Visit returns, yet tests read the entries later.
        CUrl url(strUrl.c_str());
        m_pDoc->AddToPageList(&url);
    }
    std::vector<std::string> PageList() {
        std::vector<std::string> entries;
        for (int i = 0; i < m_pDoc->GetPageCount(); ++i)
            entries.emplace_back(m_pDoc->GetPageListEntry(i));
        return entries;
    }
    static std::string Page(int n) { return "http://127.0.0.1:9/p" + std::to_string(n) + ".html"; }

    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CProfileApp> m_pApp;
    std::unique_ptr<CWebDoc> m_pDoc;
};

TEST_F(WebDocTest, HistoryListTakesNewHeadsMovesRepeatsAndKeeps64) {
    m_pDoc->UpdateHistoryList("http://a/");
    m_pDoc->UpdateHistoryList("http://b/");
    m_pDoc->UpdateHistoryList("http://c/");
    EXPECT_EQ(History(), (std::vector<std::string>{"http://c/", "http://b/", "http://a/"}));
    // A repeat moves to the head; case matters in the comparison.
    m_pDoc->UpdateHistoryList("http://a/");
    m_pDoc->UpdateHistoryList("http://B/");
    EXPECT_EQ(History(), (std::vector<std::string>{"http://B/", "http://a/", "http://c/", "http://b/"}));

    // Four entries plus 70 new ones make 74. Keeping 64 drops the four and Page(0) to Page(5),
    // which leaves Page(69) at the head and Page(6) last.
    for (int i = 0; i < 70; ++i)
        m_pDoc->UpdateHistoryList(Page(i).c_str());
    std::vector<std::string> entries = History();
    // This has to stop the test on failure, since front() and back() are undefined on an empty
    // vector.
    ASSERT_EQ(entries.size(), 64u);
    EXPECT_EQ(entries.front(), Page(69));
    EXPECT_EQ(entries.back(), Page(6));
    // Index 64 would be the 65th entry. The default "none" tells a value that was never written
    // from an empty one, which History() cannot do.
    EXPECT_EQ(std::string(m_pApp->GetProfileString("History List", "HistoryList64", "none")), "none");
}

TEST_F(WebDocTest, PageListKeepsTheLast64) {
    // One visit more than fits: Page(0) falls out, Page(1) moves to index 0 and the position stays
    // on the last index, 63.
    for (int i = 0; i < 65; ++i)
        Visit(Page(i));
    EXPECT_EQ(m_pDoc->GetPageCount(), 64);
    EXPECT_EQ(m_pDoc->GetPagePos(), 63);
    EXPECT_EQ(m_pDoc->GetPageListEntry(0), CString(Page(1).c_str()));
    EXPECT_EQ(m_pDoc->GetPageListEntry(63), CString(Page(64).c_str()));
}

TEST_F(WebDocTest, PageListAfterGoingBack) {
    // A, B, C, back twice, then D: A, D.
    for (const char* psz : {"http://h/a", "http://h/b", "http://h/c"})
        Visit(psz);
    // Setting the position directly stands for going back twice without loading a page. The next
    // visit cuts off everything after index 0 and lands at index 1.
    m_pDoc->m_nPagePos = 0;
    Visit("http://h/d");
    EXPECT_EQ(PageList(), (std::vector<std::string>{"http://h/a", "http://h/d"}));
    EXPECT_EQ(m_pDoc->GetPagePos(), 1);

    // A, B, back once, then B again: the list stays, the position moves on.
    m_pDoc->m_nPageCount = 0;
    // Count and position are reset together, so that the next visit starts an empty list at index
    // 0.
    m_pDoc->m_nPagePos = 0;
    Visit("http://h/a");
    Visit("http://h/b");
    m_pDoc->m_nPagePos = 0;
    // The fragment does not count in the comparison with the next entry, and that entry keeps its
    // text without "#part".
    Visit("http://h/b#part");
    EXPECT_EQ(PageList(), (std::vector<std::string>{"http://h/a", "http://h/b"}));
    EXPECT_EQ(m_pDoc->GetPagePos(), 1);
}

TEST_F(WebDocTest, UrlBoxIgnoresEmptyAndInvalidTextSilently) {
    for (const char* pszText : {"", "http:"}) {
        EXPECT_EQ(m_pDoc->OnUrlEntered(pszText, -1), 0) << pszText;
        EXPECT_FALSE(m_pDoc->HasURL()) << pszText;
    }
    // Checked after the loop, so it covers both texts.
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebDocTest, RetrievalsGetTheCredentialsAsSetWithTheirOrigin) {
    // The origin names port 80 although it is the default for http; it has to come back
    // unshortened.
    m_pDoc->SetCredentials("ann", "secret", "http://127.0.0.1:80");
    CString strUser, strPassword, strOrigin;
    m_pDoc->GetCredentials(strUser, strPassword, strOrigin);
    EXPECT_EQ(std::string(strUser), "ann");
    EXPECT_EQ(std::string(strPassword), "secret");
    EXPECT_EQ(std::string(strOrigin), "http://127.0.0.1:80");
}

} // namespace
