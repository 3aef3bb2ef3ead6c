// Content dispatch and downloads: type codes, elements, path rules, safe writes, downloads end to end.
#include "WEB/ContentType.h"
#include "WEB/Download.h"
#include "WEB/GifImageElement.h"
#include "WEB/HtmlPage.h"
#include "WEB/JpegImageElement.h"
#include "WEB/TransferDlg.h"
#include "WEB/UnknownObjectElement.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "framework/Notify/TransferNotify.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SoundEvents.h"
#include "framework/Summary/SummaryWnd.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Path.h"
#include "platform/sound/Sound.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMainFrame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The document side, recorded.
class CRecordingSite : public CWebObjectSite {
public:
    // Empties all three strings, so a web object under test sees no credentials whatever the
    // strings held before.
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override {
        strUser.Empty();
        strPassword.Empty();
        strOrigin.Empty();
    }
    void SetCredentials(const CString&, const CString&, const CString&) override {}
    BOOL IsStopped() override { return m_bStopped; }
    void SetPendingReleased(BOOL bReleased) override { m_bPendingReleased = bReleased; }
    void CancelPending() override { ++m_nCancelled; }
    void ActivatePendingPage() override { ++m_nActivated; }
    // The pointers recorded here and in RemoveDownload are not owned. Tests compare them with the
    // address of a page and do not go through them.
    void AddDownload(CWebObject* pObject) override { m_added.push_back(pObject); }
    void RemoveDownload(CWebObject* pObject) override { m_removed.push_back(pObject); }
    void ShowTransferStatus(int, const CString&) override {}

    BOOL m_bStopped = TRUE; // objects are made without fetching anything
    BOOL m_bPendingReleased = FALSE;
    int m_nCancelled = 0;
    int m_nActivated = 0;
    std::vector<CWebObject*> m_added;
    std::vector<CWebObject*> m_removed;
};

// A web object whose connection state a test sets itself.
class CTestObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    // Tests end a reply in two steps: SetClosed(TRUE) first, then OnData(nullptr, 0), which makes
    // the object look at the closed state and finish. Data delivered while the object is open is
    // just another part of the body.
    void SetClosed(BOOL bClosed) { m_bClosed = bClosed; }
};

// Reads in binary mode, so bytes such as \r\n and NUL come back unchanged. A missing file gives an
// empty string, just like an empty file, so tests that care about absence ask fs::exists or
// FilesIn as well.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lists the folder's direct entries, subfolders included, without descending into them. Tests use
// the count to show that no temporary file was left beside the target.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

void SetGeneralString(const char* pszName, const CString& strValue) {
    CRegistryKey(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr).WriteString(pszName, strValue);
}

CString WindowsPath(const fs::path& path) {
    return AfxWindowsPath(path.string().c_str());
}

class ContentDispatchTest : public IsolatedTest {
protected:
    // The site override is installed before any page is made, because the pages report to it. The
    // download folder is created and then written to the settings in its Windows form, and the
    // save dialog is later expected to start there.
    void SetUp() override {
        EnsureQtTestApp();
        CWebObject::SetSiteOverride(&m_site);
        m_folder = m_env.Home() / "Download";
        fs::create_directories(m_folder);
        SetGeneralString("DownloadPath", WindowsPath(m_folder));
    }
    // The override is static and points into this fixture, so it is cleared before m_site is
    // destroyed. Otherwise web objects made later would call a dead site.
    void TearDown() override { CWebObject::SetSiteOverride(nullptr); }

    // A page of the URL whose reply header has just been read with the given type.
    std::unique_ptr<CTestObject> MakePage(const char* pszUrl, const char* pszType, BOOL bSaveToDisk = FALSE) {
        auto pPage =
            std::make_unique<CTestObject>(std::make_unique<CUrl>(pszUrl), FALSE, CString(), bSaveToDisk);
        // The recording site says it is stopped, so the constructor has fetched nothing and the
        // state is set by hand: connection open, header complete, type known. The test then calls
        // DispatchContentType itself and can feed data before or after it.
        pPage->SetClosed(FALSE);
        pPage->m_bHeaderComplete = TRUE;
        pPage->m_strContentType = pszType;
        return pPage;
    }

    CRecordingSite m_site;
    fs::path m_folder;
};

} // namespace

TEST(ContentType, CodesAndDescriptionsByMediaType) {
    struct {
        const char* pszType;
        int nRequestedKind;
        int nCode;
        const char* pszDescription;
    } cases[] = {
        {"text/html", 2, CONTENTTYPE_HTML, "HTML Text"},
        {"text/plain", 2, CONTENTTYPE_TEXT, "Plain Text"},
        {"image/gif", 2, CONTENTTYPE_GIF, "Compuserve GIF Image"},
        {"image/jpg", 4, CONTENTTYPE_JPEG, "JPEG Image"},
        {"image/jpeg", 4, CONTENTTYPE_JPEG, "JPEG Image"},
        {"image/x-xbitmap", 4, CONTENTTYPE_XBM, "X-Bitmap"},
        // The media type counts, without case and without its parameters.
        {"text/HTML", 2, CONTENTTYPE_HTML, "HTML Text"},
        {"text/html; charset=utf-8", 2, CONTENTTYPE_HTML, "HTML Text"},
        {" Image/GIF ;x=1", 4, CONTENTTYPE_GIF, "Compuserve GIF Image"},
        // No type named: the requested kind decides.
        {"", 2, CONTENTTYPE_HTML, "Unknown"},
        {"", 4, CONTENTTYPE_GIF, "Unknown"},
        {"  ", 4, CONTENTTYPE_GIF, "Unknown"},
        // Anything else is unknown.
        {"?????", 4, CONTENTTYPE_UNKNOWN, "Unknown"},
        {"mime/meaningless/non-existant", 4, CONTENTTYPE_UNKNOWN, "Unknown"},
        {"application/zip", 2, CONTENTTYPE_UNKNOWN, "Unknown"},
        {"text/htmlx", 2, CONTENTTYPE_UNKNOWN, "Unknown"},
        {"text", 2, CONTENTTYPE_UNKNOWN, "Unknown"},
    };
    for (const auto& c : cases) {
        // Starting from "stale" shows that the description is overwritten for every case,
        // including the unknown types.
        CString strDescription = "stale";
        EXPECT_EQ(LookupContentTypeCode(c.pszType, c.nRequestedKind, strDescription), c.nCode)
            << '"' << c.pszType << '"';
        EXPECT_STREQ(strDescription, c.pszDescription) << '"' << c.pszType << '"';
    }
}

TEST(ContentType, WhatEachCodeMakesForPagesAndItems) {
    struct {
        int nCode;
        ContentAction nPage;
        ContentAction nItem;
    } cases[] = {
        {CONTENTTYPE_UNKNOWN, CONTENT_DOWNLOAD, CONTENT_UNKNOWN_OBJECT},
        {CONTENTTYPE_HTML, CONTENT_HTML_PAGE, CONTENT_UNKNOWN_OBJECT},
        {CONTENTTYPE_TEXT, CONTENT_TEXT_PAGE, CONTENT_TEXT_PAGE},
        {CONTENTTYPE_GIF, CONTENT_DOWNLOAD, CONTENT_GIF_IMAGE},
        {CONTENTTYPE_JPEG, CONTENT_DOWNLOAD, CONTENT_JPEG_IMAGE},
        {CONTENTTYPE_XBM, CONTENT_XBM_IMAGE, CONTENT_XBM_IMAGE},
    };
    // The second argument says whether the object is a page of its own or an item within one, and
    // the third whether saving was asked for. HTML shows the difference: it makes an HTML page on
    // its own, but an unknown object as an item.
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseContentAction(c.nCode, TRUE, FALSE), c.nPage) << c.nCode;
        EXPECT_EQ(ChooseContentAction(c.nCode, FALSE, FALSE), c.nItem) << c.nCode;
        // Save-link makes every page a download.
        EXPECT_EQ(ChooseContentAction(c.nCode, TRUE, TRUE), CONTENT_DOWNLOAD) << c.nCode;
    }
}

TEST(DownloadRules, ProposedNamesNeverNameAnotherFolder) {
    // Only the part after the last slash counts, and it loses backslashes, colons, percent signs,
    // question marks and spaces. Nothing is decoded, so ..%2F..%2Fetc%2Fpasswd becomes
    // ..2F..2Fetc2Fpasswd, still one name. A segment made only of dots gives an empty proposal.
    struct {
        const char* pszUrl;
        const char* pszName;
    } cases[] = {
        {"http://h/dir/file.zip", "file.zip"},
        {"file.zip", "file.zip"},
        {"http://h/", ""},
        {"http://h/a/..", ""},
        {"http://h/a/.", ""},
        {"http://h/x\\..\\..\\evil.exe", "x....evil.exe"},
        {"http://h/..%2F..%2Fetc%2Fpasswd", "..2F..2Fetc2Fpasswd"},
        {"http://h/C:evil", "Cevil"},
        {"http://h/a b?c=1", "abc=1"},
    };
    for (const auto& c : cases) {
        const CString strName = ProposeDownloadName(c.pszUrl);
        EXPECT_STREQ(strName, c.pszName) << c.pszUrl;
        // An empty proposal is allowed and means that the URL offers no usable name. Any other
        // proposal must pass IsPlainFileName, so the two functions have to agree.
        if (!strName.IsEmpty()) {
            EXPECT_TRUE(IsPlainFileName(strName)) << c.pszUrl;
        }
    }
    // These are the forms that are not names within a folder: empty, only dots, a separator of
    // either kind, or a drive colon.
    for (const char* pszBad : {"", ".", "..", "...", "a/b", "a\\b", "c:x"})
        EXPECT_FALSE(IsPlainFileName(pszBad)) << pszBad;
}

TEST(DownloadRules, ProgressShareIsBoundedWhateverTheSizes) {
    // The share is cut to a whole number and held between 0 and 100: 1 of 3 gives 33, 250 of 100
    // gives 100, and an expected size of zero or less gives 0. For 2000000000 of 2100000000 the
    // product with 100 does not fit in 32 bits, yet the answer must be 95.
    struct {
        int nReceived, nExpected, nPercent;
    } cases[] = {
        {0, 0, 0},       {500, 0, 0},  {50, 100, 50}, {100, 100, 100},
        {250, 100, 100}, {-5, 100, 0}, {20, -1, 0},   {2000000000, 2100000000, 95},
        {1, 3, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferPercent(c.nReceived, c.nExpected), c.nPercent) << c.nReceived << "/" << c.nExpected;
}

TEST_F(ContentDispatchTest, FilesAreWrittenWholeOrNotAtAll) {
    const fs::path target = m_folder / "f.bin";
    std::ofstream(target) << "previous";
    // The explicit length of 6 keeps the NUL, at which a plain C string would stop. Together with
    // \r\n it shows that the body is written byte for byte.
    const std::string strBody("a\0b\r\nc", 6);
    ASSERT_TRUE(WriteDownloadFile(WindowsPath(target), strBody.data(), static_cast<int>(strBody.size())));
    EXPECT_EQ(ReadAll(target), strBody);
    // The old file was replaced under its own name, and nothing else remains in the folder.
    EXPECT_EQ(FilesIn(m_folder).size(), 1u);

    // A null pointer is valid when the length is 0 and still creates the file, so an empty
    // download ends as an empty file.
    ASSERT_TRUE(WriteDownloadFile(WindowsPath(m_folder / "empty.bin"), nullptr, 0));
    EXPECT_EQ(fs::file_size(m_folder / "empty.bin"), 0u);

    // A folder that is not there, and a target that is a folder, fail and leave nothing behind.
    EXPECT_FALSE(WriteDownloadFile(WindowsPath(m_folder / "missing" / "g.bin"), "x", 1));
    fs::create_directory(m_folder / "sub");
    EXPECT_FALSE(WriteDownloadFile(WindowsPath(m_folder / "sub"), "x", 1));
    EXPECT_EQ(FilesIn(m_folder).size(), 3u); // f.bin, empty.bin, sub
    EXPECT_TRUE(fs::is_directory(m_folder / "sub"));
}

TEST_F(ContentDispatchTest, APageOfAnImageTypeIsOfferedForSavingAndWrittenAtTheEnd) {
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    const fs::path target = m_folder / "saved.gif";
    // The answer has to be queued before DispatchContentType, which opens the file dialog and
    // takes the reply within the call.
    dialogs.QueueOK(WindowsPath(target));
    auto pPage = MakePage("http://127.0.0.1/pics/pic.gif", "image/gif");
    pPage->DispatchContentType();

    ASSERT_EQ(dialogs.GetCount(), 1);
    // The proposed name comes from the URL, while the file is written where the dialog's answer
    // says, here saved.gif.
    EXPECT_STREQ(dialogs.GetLast().strFileName, "pic.gif");
    EXPECT_EQ(fs::path(AfxHostPath(dialogs.GetLast().strInitialDir)), m_folder);
    ASSERT_EQ(m_site.m_added.size(), 1u);
    EXPECT_EQ(m_site.m_added[0], pPage.get());
    EXPECT_TRUE(pPage->m_bDownloadActive);
    EXPECT_EQ(pPage->m_pElement, nullptr);
    ASSERT_NE(pPage->m_pTransferDlg, nullptr);
    EXPECT_EQ(pPage->m_pTransferDlg->GetRange(), 100);
    EXPECT_EQ(pPage->m_pTransferDlg->GetPos(), 0);
    // Accepting the dialog creates nothing under the target's name. The file appears there only
    // once the reply has ended, so an interrupted download cannot be taken for a whole one.
    EXPECT_FALSE(fs::exists(target));

    pPage->OnData("GIF89a", 6);
    pPage->OnData("rest", 4);
    pPage->SetClosed(TRUE);
    // The empty call after closing is what completes the download: it puts the file in place, ends
    // the transfer dialog and takes the page off the site's list.
    pPage->OnData(nullptr, 0);

    EXPECT_EQ(ReadAll(target), "GIF89arest");
    EXPECT_EQ(pPage->m_pTransferDlg, nullptr);
    EXPECT_FALSE(pPage->m_bDownloadActive);
    EXPECT_TRUE(pPage->m_bDownloadFinished);
    ASSERT_FALSE(m_site.m_removed.empty());
    EXPECT_EQ(m_site.m_removed[0], pPage.get());
    EXPECT_EQ(boxes.GetCount(), 0);
}

TEST_F(ContentDispatchTest, ATruncatedBodyIsNotSavedAsFinished) {
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    const fs::path target = m_folder / "cut.zip";
    dialogs.QueueOK(WindowsPath(target));
    auto pPage = MakePage("http://127.0.0.1/cut.zip", "application/zip");
    // These fields are set as a header announcing 100 bytes would set them. The end of the reply
    // is judged against that length, and progress is a share of it.
    pPage->m_nContentLength = 100;
    pPage->m_nExpectedBytes = 100;
    pPage->DispatchContentType();
    ASSERT_NE(pPage->m_pTransferDlg, nullptr);

    pPage->OnData(std::string(50, 'z').data(), 50);
    // 50 of 100 bytes gives position 50.
    EXPECT_EQ(pPage->m_pTransferDlg->GetPos(), 50);
    pPage->SetClosed(TRUE);
    // The connection ends 50 bytes short, so the download finishes without a file and one message
    // tells the user why. The finished flag alone therefore does not mean that the file was saved.
    pPage->OnData(nullptr, 0);

    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(FilesIn(m_folder).empty());
    ASSERT_EQ(boxes.GetCount(), 1);
    EXPECT_STREQ(boxes.GetLast().strText, DOWNLOAD_TRUNCATED_TEXT);
    EXPECT_TRUE(pPage->m_bDownloadFinished);
    EXPECT_FALSE(m_site.m_removed.empty());
}

TEST_F(ContentDispatchTest, CancellingTheTransferDialogWritesNothingAndRemovesTheDownload) {
    CCommonDialogRecorder dialogs;
    const fs::path target = m_folder / "big.bin";
    dialogs.QueueOK(WindowsPath(target));
    auto pPage = MakePage("http://127.0.0.1/big.bin", "application/octet-stream");
    pPage->DispatchContentType();
    ASSERT_NE(pPage->m_pTransferDlg, nullptr);
    pPage->OnData("partial", 7);

    // The window handle is kept because cancelling clears m_pTransferDlg. The window may outlive
    // that pointer until messages have been handled, which is why PumpUntil waits for it below.
    const HWND hDlg = pPage->m_pTransferDlg->GetSafeHwnd();
    ASSERT_NE(hDlg, nullptr);
    ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);

    EXPECT_EQ(pPage->m_pTransferDlg, nullptr);
    EXPECT_FALSE(pPage->m_bDownloadActive);
    EXPECT_TRUE(pPage->m_bDownloadFinished);
    // A cancel takes the download off the site's list exactly once.
    ASSERT_EQ(m_site.m_removed.size(), 1u);
    EXPECT_EQ(m_site.m_removed[0], pPage.get());
    EXPECT_TRUE(PumpUntil([hDlg] { return !::IsWindow(hDlg); }, 5000));
    EXPECT_TRUE(FilesIn(m_folder).empty());
}

TEST_F(ContentDispatchTest, ProgressWithAnUnknownLengthStaysAtZero) {
    CCommonDialogRecorder dialogs;
    dialogs.QueueOK(WindowsPath(m_folder / "stream.bin"));
    auto pPage = MakePage("http://127.0.0.1/stream", "application/octet-stream");
    pPage->DispatchContentType();
    ASSERT_NE(pPage->m_pTransferDlg, nullptr);
    // MakePage sets no content length, so there is nothing to take a share of and the position
    // stays at 0 after 10, 20 and 30 bytes. With no announced length, the close marks a complete
    // body and all 30 bytes are saved.
    for (int i = 0; i < 3; ++i) {
        pPage->OnData("0123456789", 10);
        EXPECT_EQ(pPage->m_pTransferDlg->GetPos(), 0);
    }
    pPage->SetClosed(TRUE);
    pPage->OnData(nullptr, 0);
    EXPECT_EQ(ReadAll(m_folder / "stream.bin"), "012345678901234567890123456789");
}

TEST_F(ContentDispatchTest, AReplyThatEndedDuringThePromptIsWrittenAtOnce) {
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    const fs::path target = m_folder / "quick.bin";
    dialogs.QueueOK(WindowsPath(target));
    auto pPage = MakePage("http://127.0.0.1/quick.bin", "application/octet-stream");
    // The data and the close both come before the dispatch, as when a short reply ends while the
    // user is still choosing a name. No later OnData call will finish the download, so
    // DispatchContentType must write the file itself and leave no transfer dialog.
    pPage->OnData("whole", 5);
    pPage->SetClosed(TRUE);
    pPage->DispatchContentType();

    EXPECT_EQ(pPage->m_pTransferDlg, nullptr);
    EXPECT_EQ(ReadAll(target), "whole");
    EXPECT_TRUE(pPage->m_bDownloadFinished);
    EXPECT_EQ(boxes.GetCount(), 0);
}

TEST_F(ContentDispatchTest, CancellingThePromptEndsTheDownloadAndReleasesThePage) {
    CCommonDialogRecorder dialogs;
    // With the prompt cancelled there is no target, yet the download must still count as finished
    // and the pending page must be released, or its owner would go on waiting for it.
    dialogs.QueueCancel();
    auto pPage = MakePage("http://127.0.0.1/a.zip", "application/zip");
    pPage->DispatchContentType();
    EXPECT_EQ(dialogs.GetCount(), 1);
    EXPECT_EQ(pPage->m_pTransferDlg, nullptr);
    EXPECT_TRUE(pPage->m_bDownloadFinished);
    EXPECT_TRUE(m_site.m_bPendingReleased);
    EXPECT_FALSE(m_site.m_removed.empty());
    EXPECT_TRUE(FilesIn(m_folder).empty());
}

TEST_F(ContentDispatchTest, AFileThatCannotBeWrittenIsReported) {
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    // The folders no and such do not exist, and the reply has already ended, so the write fails
    // within DispatchContentType. The failure must reach the user as a message, and the download
    // still counts as finished.
    dialogs.QueueOK(WindowsPath(m_folder / "no" / "such" / "x.bin"));
    auto pPage = MakePage("http://127.0.0.1/x.bin", "application/zip");
    pPage->OnData("data", 4);
    pPage->SetClosed(TRUE);
    pPage->DispatchContentType();
    ASSERT_EQ(boxes.GetCount(), 1);
    EXPECT_STREQ(boxes.GetLast().strText, DOWNLOAD_WRITE_FAILED_TEXT);
    EXPECT_TRUE(pPage->m_bDownloadFinished);
}

TEST_F(ContentDispatchTest, ShownTypesMakeElementsAndSaveLinkDownloadsThemAnyway) {
    auto pHtml = MakePage("http://127.0.0.1/a.html", "Text/HTML; charset=utf-8");
    // With this flag set, making the element activates the pending page, which the site counts
    // once. The type is given in mixed case and with a parameter, to show that dispatch uses the
    // same matching as the lookup.
    pHtml->m_bActivateOnElement = TRUE;
    pHtml->DispatchContentType();
    auto* pElement = dynamic_cast<CHtmlPage*>(pHtml->m_pElement.get());
    ASSERT_NE(pElement, nullptr);
    EXPECT_FALSE(pElement->m_bPlainText);
    EXPECT_EQ(pHtml->m_nTypeCode, CONTENTTYPE_HTML);
    EXPECT_STREQ(pHtml->m_strTypeDescription, "HTML Text");
    EXPECT_EQ(m_site.m_nActivated, 1);
    EXPECT_TRUE(m_site.m_added.empty());

    auto pText = MakePage("http://127.0.0.1/a.txt", "text/plain");
    pText->DispatchContentType();
    auto* pTextElement = dynamic_cast<CHtmlPage*>(pText->m_pElement.get());
    ASSERT_NE(pTextElement, nullptr);
    // Plain text uses the same element class as HTML, so only m_bPlainText tells the two apart.
    EXPECT_TRUE(pTextElement->m_bPlainText);
    EXPECT_EQ(pText->m_nTypeCode, CONTENTTYPE_TEXT);

    CCommonDialogRecorder dialogs;
    dialogs.QueueCancel();
    // URL and media type match those of the first page. Only the save flag differs, and it turns a
    // page that could be shown into a prompt with no element.
    auto pSaved = MakePage("http://127.0.0.1/a.html", "text/html", TRUE);
    pSaved->DispatchContentType();
    EXPECT_EQ(pSaved->m_pElement, nullptr);
    EXPECT_EQ(dialogs.GetCount(), 1);
    EXPECT_STREQ(dialogs.GetLast().strFileName, "a.html");
}

TEST_F(ContentDispatchTest, ItemsOfTypesThatCannotBeShownBecomeUnknownObjects) {
    // The items need a containing page, and it is declared outside the loop so that it outlives
    // each of them.
    auto pPage = MakePage("http://127.0.0.1/page.html", "text/html");
    pPage->DispatchContentType();
    struct {
        const char* pszType;
        ContentAction nAction;
    } cases[] = {
        {"text/html", CONTENT_UNKNOWN_OBJECT}, {"?????", CONTENT_UNKNOWN_OBJECT},
        {"text/plain", CONTENT_TEXT_PAGE},     {"", CONTENT_GIF_IMAGE},
        {"image/jpeg", CONTENT_JPEG_IMAGE},
    };
    for (const auto& c : cases) {
        // The item was requested as a GIF at position 10, 20. The requested kind matters only for
        // the empty type, which therefore becomes a GIF image.
        CTestObject item(std::make_unique<CUrl>("http://127.0.0.1/item"), CWebObject::KIND_GIF, pPage.get(),
                         10, 20, FALSE);
        item.SetClosed(FALSE);
        item.m_bHeaderComplete = TRUE;
        item.m_strContentType = c.pszType;
        // The reserved size of 40 by 30 and the five bytes are in place before the dispatch, so
        // the checks below can show what each kind of element keeps of them.
        item.SetPlaceholderSize(40, 30);
        item.OnData("bytes", 5);
        item.DispatchContentType();
        CPageElement* pElement = item.m_pElement.get();
        ASSERT_NE(pElement, nullptr) << c.pszType;
        switch (c.nAction) {
        case CONTENT_UNKNOWN_OBJECT:
            EXPECT_NE(dynamic_cast<CUnknownObjectElement*>(pElement), nullptr) << c.pszType;
            break;
        case CONTENT_GIF_IMAGE:
            EXPECT_NE(dynamic_cast<CGifImageElement*>(pElement), nullptr) << c.pszType;
            break;
        case CONTENT_JPEG_IMAGE:
            EXPECT_NE(dynamic_cast<CJpegImageElement*>(pElement), nullptr) << c.pszType;
            break;
        default:
            ASSERT_NE(dynamic_cast<CStandInElement*>(pElement), nullptr) << c.pszType;
            EXPECT_EQ(dynamic_cast<CStandInElement*>(pElement)->GetAction(), c.nAction) << c.pszType;
            break;
        }
        if (c.nAction == CONTENT_UNKNOWN_OBJECT) {
            // Nothing more is read, and the icon's size is known at once.
            EXPECT_EQ(item.m_nTypeCode, CONTENTTYPE_UNKNOWN);
            EXPECT_TRUE(item.m_bEnded);
            EXPECT_EQ(item.m_pBuffer, nullptr);
            EXPECT_EQ(item.m_nUsed, 0);
            EXPECT_FALSE(item.IsSizePending());
            CRect rect;
            // The icon's square.
            EXPECT_EQ(item.GetBounds(&rect), 10 + 31);
            EXPECT_EQ(rect.Height(), 31);
        } else {
            // The body stays with the owner; the place reserved for the item is kept.
            EXPECT_EQ(item.GetBodyLength(), 5) << c.pszType;
            CRect rect;
            // The reserved width still counts here, so the right edge is 10 + 40 = 50 and the
            // height stays 30.
            EXPECT_EQ(item.GetBounds(&rect), 10 + 40) << c.pszType;
            EXPECT_EQ(rect.Height(), 30) << c.pszType;
        }
    }
    EXPECT_TRUE(m_site.m_added.empty());
}

namespace {

// Runs the same downloads over a real connection to a scripted server on this machine. Pages are
// plain CWebObject instances whose constructor starts the fetch, so a test queues the dialog's
// answer and the server's reply first, then makes the page and pumps messages until it reports the
// end.
class DownloadOverHttpTest : public ContentDispatchTest {
protected:
    void SetUp() override {
        ContentDispatchTest::SetUp();
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        // The base SetUp leaves the site stopped. Clearing the flag lets a newly made object fetch
        // its URL.
        m_site.m_bStopped = FALSE;
        ASSERT_TRUE(m_server.Start());
    }

    CWinApp m_app{"web"};
    CScriptedServer m_server;
};

} // namespace

TEST_F(DownloadOverHttpTest, OnlyAWholeReplyBecomesTheFile) {
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n";
    struct {
        const char* pszName;
        std::string strReply;
        bool bWritten;
        std::string strFile;
    } cases[] = {
        {"whole", strHead + "Content-Length: 10\r\n\r\n0123456789", true, "0123456789"},
        {"no length", "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a-bytes", true, "GIF89a-bytes"},
        {"cut short", strHead + "Content-Length: 1000\r\n\r\n" + std::string(500, 'x'), false, ""},
    };
    int nIndex = 0;
    for (const auto& c : cases) {
        // New recorders for each round start their counts at zero, so the checks below concern
        // this download alone.
        CCommonDialogRecorder dialogs;
        CMessageBoxRecorder boxes;
        const fs::path target = m_folder / ("file" + std::to_string(nIndex++) + ".bin");
        dialogs.QueueOK(WindowsPath(target));
        m_server.Queue(c.strReply);
        const std::string strUrl =
            "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/dl/archive.zip";
        CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
        // The reply, the prompt and the writing all happen while messages are pumped, so the test
        // waits for the finished flag and not for the file, which a failed download does not
        // produce.
        ASSERT_TRUE(PumpUntil([&] { return page.m_bDownloadFinished != FALSE; }, 10000)) << c.pszName;
        ASSERT_EQ(dialogs.GetCount(), 1) << c.pszName;
        EXPECT_STREQ(dialogs.GetLast().strFileName, "archive.zip") << c.pszName;
        EXPECT_EQ(page.m_pTransferDlg, nullptr) << c.pszName;
        if (c.bWritten) {
            EXPECT_EQ(ReadAll(target), c.strFile) << c.pszName;
            EXPECT_EQ(boxes.GetCount(), 0) << c.pszName;
        } else {
            EXPECT_FALSE(fs::exists(target)) << c.pszName;
            ASSERT_EQ(boxes.GetCount(), 1) << c.pszName;
            EXPECT_STREQ(boxes.GetLast().strText, DOWNLOAD_TRUNCATED_TEXT) << c.pszName;
        }
    }
    // Nothing but the finished files: no temporary file stays behind.
    EXPECT_EQ(FilesIn(m_folder).size(), 2u);
}

// A download has no bound: it streams to its file, with or without an announced length, and memory holds
// no more than a read of it.
TEST_F(DownloadOverHttpTest, ADownloadLargerThanThePageBoundIsSavedWhole) {
    const int nMegabyte = 1024 * 1024;
    // The bound is set to 1 while the body is 5 megabytes, so the download would be cut or refused
    // if the limit on pages applied to it.
    m_app.WriteProfileInt("Settings", "Maximum Page Size", 1);
    const std::string strBody(5 * nMegabyte, 'z');
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n";
    // The first reply announces its length and the second is ended only by the close, so both ways
    // of finding the end are tried with a large body.
    const std::string replies[] = {strHead + "Content-Length: " + std::to_string(strBody.size()) +
                                       "\r\n\r\n" + strBody,
                                   strHead + "\r\n" + strBody};
    int nIndex = 0;
    for (const std::string& strReply : replies) {
        SCOPED_TRACE(nIndex);
        CCommonDialogRecorder dialogs;
        CMessageBoxRecorder boxes;
        const fs::path target = m_folder / ("big" + std::to_string(nIndex++) + ".zip");
        dialogs.QueueOK(WindowsPath(target));
        m_server.Queue(strReply);
        const std::string strUrl = "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/dl/big.zip";
        CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
        int nMostHeld = 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                // The buffer's capacity is sampled each time the condition is evaluated, and the
                // highest value is kept. Had the body been gathered in memory, it would have grown
                // towards 5 megabytes.
                nMostHeld = std::max(nMostHeld, page.m_nCapacity);
                return page.m_bDownloadFinished != FALSE;
            },
            20000));
        EXPECT_EQ(boxes.GetCount(), 0);
        EXPECT_EQ(fs::file_size(target), strBody.size());
        EXPECT_EQ(ReadAll(target), strBody);
        EXPECT_LT(nMostHeld, nMegabyte);
    }
}

TEST_F(DownloadOverHttpTest, AWrittenFileIsAnnouncedAndACutOneIsNot) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("DisplayTransferHistory", 1);
    general.WriteDWORD("AutoLaunchDownload", 1);
    // The main window's document lists what was written in its summary window.
    COleBaseDoc doc;
    CTestMainFrame main(m_app, doc);
    std::vector<std::string> opened;
    // The starter replaces the launching of a program and only records the path. It holds a
    // reference to opened, so it must be removed before this function returns.
    SetFileOpenerStarter([&](LPCSTR lpsz) {
        opened.push_back(lpsz);
        return TRUE;
    });
    const std::string strHead = "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n";
    // The first reply announces 1000 bytes and sends 5, the second sends all of its 4. Only the
    // second, saved as got1.zip, may be listed and opened.
    const std::string replies[] = {strHead + "Content-Length: 1000\r\n\r\nshort",
                                   strHead + "Content-Length: 4\r\n\r\nPK34"};
    int nIndex = 0;
    for (const std::string& strReply : replies) {
        CCommonDialogRecorder dialogs;
        CMessageBoxRecorder boxes;
        const fs::path target = m_folder / ("got" + std::to_string(nIndex++) + ".zip");
        dialogs.QueueOK(WindowsPath(target));
        m_server.Queue(strReply);
        const std::string strUrl = "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/a.zip";
        CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
        ASSERT_TRUE(PumpUntil([&] { return page.m_bDownloadFinished != FALSE; }, 10000));
    }
    const std::string strWritten = WindowsPath(m_folder / "got1.zip").str();
    ASSERT_NE(doc.m_pSummaryWnd, nullptr);
    ASSERT_EQ(doc.m_pSummaryWnd->m_list.GetItemCount(), 1);
    // The list item's data is a pointer to a string with the full path, while the first column
    // shows just the name without its extension.
    EXPECT_EQ(*reinterpret_cast<const CString*>(doc.m_pSummaryWnd->m_list.GetItemData(0)),
              strWritten.c_str());
    EXPECT_EQ(doc.m_pSummaryWnd->m_list.GetItemText(0, 0), "got1");
    // The 4 bytes are shown as 1KB, so the size is rounded up and a small file does not appear as
    // empty.
    EXPECT_EQ(doc.m_pSummaryWnd->m_list.GetItemText(0, 2), "1KB");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("got1.zip"), std::string::npos);
    SetFileOpenerStarter(nullptr);
}

namespace {

// While it lives, a process that runs as root is held to the file permissions like anyone else, so that
// a read-only folder is read-only for the test too.
class CNoPermissionOverride {
public:
    CNoPermissionOverride() {
        // Version 3 of this interface passes capabilities as two 32-bit halves, hence the arrays
        // of two. Pid 0 means the calling thread.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        // If the current set cannot be read, nothing is changed, and m_bChanged stays false so
        // that the destructor restores nothing.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct data[2] = {m_saved[0], m_saved[1]};
        // All three capabilities have numbers below 32, so they sit in the first half. Only the
        // effective bits are cleared. The permitted ones stay, and that is what allows the
        // destructor to raise them again.
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_bChanged = syscall(SYS_capset, &m_header, data) == 0;
    }
    ~CNoPermissionOverride() {
        if (m_bChanged)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the saved set a second time, possibly while another guard is still
    // meant to hold.
    CNoPermissionOverride(const CNoPermissionOverride&) = delete;
    CNoPermissionOverride& operator=(const CNoPermissionOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_bChanged = false;
};

// While it lives, no file of this process may grow past nBytes: a disk that fills up on the way.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error instead, which is what the download code has to
        // handle.
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit keeps its value, so the destructor may
        // raise the soft one again without privileges.
        limit.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit() {
        // The limit goes back first, so the signal's earlier handling returns only when the small
        // limit no longer applies.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_oldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    sighandler_t m_oldHandler;
};

} // namespace

// A download that does not end as the file it asked for: the message says why, "Transfer Failed" sounds,
// the transfer history lists nothing, nothing is opened, and the file of that name keeps what it held.
TEST_F(DownloadOverHttpTest, AFailedDownloadIsNeitherAnnouncedNorSavedNorOpened) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("DisplayTransferHistory", 1);
    general.WriteDWORD("AutoLaunchDownload", 1);
    general.WriteDWORD("NotifyPlaySound", 1);
    // Two different files stand for the two sounds, so the path that is played tells which event
    // was announced.
    const fs::path done = m_env.Root() / "done.wav", failed = m_env.Root() / "failed.wav";
    std::ofstream(done) << "RIFF";
    std::ofstream(failed) << "RIFF";
    RegisterSoundEvent("DownloadComplete", "Download Complete", WindowsPath(done));
    RegisterSoundEvent("TransferFailed", "Transfer Failed", WindowsPath(failed));
    std::vector<std::string> sounds, opened;
    // Nothing is played: the starter takes the last argument of the command line, which is the
    // sound file, and reports success. Like the file opener below, it refers to local vectors and
    // has to be removed at the end.
    AfxSetSoundProcessStarter([&](LPCSTR lpsz, DWORD* pdw) {
        sounds.push_back(AfxSplitCommandLine(lpsz).back());
        *pdw = 0;
        return TRUE;
    });
    SetFileOpenerStarter([&](LPCSTR lpsz) {
        opened.push_back(lpsz);
        return TRUE;
    });
    COleBaseDoc doc;
    CTestMainFrame main(m_app, doc);

    const std::string strZip = "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n";
    // Builds the expected message from the same format the download uses, so the test depends on
    // the code and reason of the reply but not on the wording.
    auto StatusText = [](int nCode, const char* pszReason) {
        CString str;
        str.Format(DOWNLOAD_STATUS_TEXT, nCode, pszReason);
        return std::string(str.GetString());
    };
    const fs::path readOnly = m_env.Root() / "readonly";
    fs::create_directories(readOnly);
    enum Prompt { NONE, ASKED, UNASKED }; // UNASKED: "Confirm Filename" is off, the URL names the file
    // Each row is one way to fail. The name too long has 300 letters plus .zip, more than the 255
    // bytes a Linux file name may have. The length 2147483648 is one above the largest 32-bit int
    // and must still count as unmet. The redirect names port 99999, beyond the highest port of
    // 65535, so it cannot be followed and its status is reported.
    struct {
        const char* pszName;
        std::string strReply;
        fs::path target; // where the user saves it
        Prompt nPrompt;
        bool bSaveLink;        // the view's save-link command started it
        std::string strText;   // the message box
        rlim_t nFileSizeLimit; // a disk that fills up: no file may grow past this
    } cases[] = {
        {"a read-only folder", strZip + "Content-Length: 4\r\n\r\nPK34", readOnly / "old.zip", ASKED, false,
         DOWNLOAD_WRITE_FAILED_TEXT, 0},
        {"a name too long", strZip + "Content-Length: 4\r\n\r\nPK34",
         m_folder / (std::string(300, 'n') + ".zip"), UNASKED, false, DOWNLOAD_WRITE_FAILED_TEXT, 0},
        {"a disk that fills up", strZip + "Content-Length: 3000000\r\n\r\n" + std::string(3000000, 'z'),
         m_folder / "old.zip", ASKED, false, DOWNLOAD_WRITE_FAILED_TEXT, 1000000},
        {"cut short", strZip + "Content-Length: 1000\r\n\r\nshort", m_folder / "old.zip", ASKED, false,
         DOWNLOAD_TRUNCATED_TEXT, 0},
        {"2^31 announced, a few sent", strZip + "Content-Length: 2147483648\r\n\r\nshort",
         m_folder / "old.zip", ASKED, false, DOWNLOAD_TRUNCATED_TEXT, 0},
        {"a 404 of a zip", "HTTP/1.0 404 Not Found\r\nContent-Type: application/zip\r\n\r\nnone",
         m_folder / "old.zip", NONE, false, StatusText(404, "Not Found"), 0},
        {"a 500 page saved by Save Link",
         "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n<h1>oops</h1>",
         m_folder / "old.zip", NONE, true, StatusText(500, "Internal Server Error"), 0},
        {"a redirect not followed",
         "HTTP/1.0 302 Found\r\nLocation: http://h:99999/\r\nContent-Type: "
         "application/octet-stream\r\n\r\nmoved",
         m_folder / "old.zip", NONE, false, StatusText(302, "Found"), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        sounds.clear();
        // Both old files are rewritten for each round, before the folder loses its write
        // permission. They show afterwards whether a failed download touched a file that was
        // already there.
        for (const fs::path& old : {readOnly / "old.zip", m_folder / "old.zip"})
            std::ofstream(old) << "old contents";
        // Without write permission on the folder no new file can be created in it, though the old
        // one can still be read.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        CCommonDialogRecorder dialogs;
        CMessageBoxRecorder boxes;
        // The answer is queued even for rounds that should not prompt, so an unexpected dialog
        // would be answered and then caught by the count below.
        dialogs.QueueOK(WindowsPath(c.target));
        m_app.WriteProfileInt("Settings", "Confirm Filename", c.nPrompt == UNASKED ? 0 : 1);
        m_server.Queue(c.strReply);
        // When nobody is asked, the URL is the only source of the name, so the overlong one has to
        // be part of it. The other rounds use a short name in the URL.
        const std::string strUrl = "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/dl/" +
                                   (c.nPrompt == UNASKED ? c.target.filename().string() : "old.zip");
        {
            // The guards are declared before the page, so the page is destroyed while they still
            // hold. The block ends before the test changes permissions and reads the files back,
            // so those steps run without the restrictions.
            CNoPermissionOverride noOverride;
            std::unique_ptr<CFileSizeLimit> pLimit;
            if (c.nFileSizeLimit)
                pLimit = std::make_unique<CFileSizeLimit>(c.nFileSizeLimit);
            CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), c.bSaveLink);
            ASSERT_TRUE(PumpUntil([&] { return page.m_bDownloadFinished != FALSE; }, 10000));
        }
        fs::permissions(readOnly, fs::perms::owner_all);
        // Replies with an error status must fail before a name is asked for, so they open no
        // dialog, just like the round with the confirmation switched off.
        EXPECT_EQ(dialogs.GetCount(), c.nPrompt == ASKED ? 1 : 0);
        // Each failure is told exactly once. A second message for the same download would fail
        // here.
        ASSERT_EQ(boxes.GetCount(), 1);
        EXPECT_EQ(std::string(boxes.GetLast().strText.GetString()), c.strText);
        EXPECT_EQ(sounds, std::vector<std::string>{failed.string()});
        // The summary window may not exist yet, since none of these downloads has anything to
        // list. An existing but empty one is accepted too.
        EXPECT_TRUE(!doc.m_pSummaryWnd || doc.m_pSummaryWnd->m_list.GetItemCount() == 0);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(ReadAll(readOnly / "old.zip"), "old contents");
        EXPECT_EQ(ReadAll(m_folder / "old.zip"), "old contents");
        // No temporary file stays behind.
        EXPECT_EQ(FilesIn(m_folder).size(), 1u);
        EXPECT_EQ(FilesIn(readOnly).size(), 1u);
    }

    // The same download written whole is announced with its own sound, listed and opened.
    m_app.WriteProfileInt("Settings", "Confirm Filename", 1);
    // The document, the opener's record and the settings carry over from the failures above. A
    // count of one in the list and one opened file therefore also shows that none of the failures
    // added anything.
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    sounds.clear();
    dialogs.QueueOK(WindowsPath(m_folder / "old.zip"));
    m_server.Queue(strZip + "Content-Length: 4\r\n\r\nPK34");
    const std::string strUrl = "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/dl/old.zip";
    CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
    ASSERT_TRUE(PumpUntil([&] { return page.m_bDownloadFinished != FALSE; }, 10000));
    EXPECT_EQ(boxes.GetCount(), 0);
    // The successful download does replace the old contents, which the failures had to leave
    // alone.
    EXPECT_EQ(ReadAll(m_folder / "old.zip"), "PK34");
    EXPECT_EQ(sounds, std::vector<std::string>{done.string()});
    ASSERT_NE(doc.m_pSummaryWnd, nullptr);
    EXPECT_EQ(doc.m_pSummaryWnd->m_list.GetItemCount(), 1);
    EXPECT_EQ(opened.size(), 1u);
    // Both starters refer to vectors on this stack and are removed before the vectors go away.
    AfxSetSoundProcessStarter(nullptr);
    SetFileOpenerStarter(nullptr);
}

TEST_F(DownloadOverHttpTest, ASavedLocalFileIsCopiedAtOnceAndItsDialogEnds) {
    const fs::path source = m_env.Root() / "source.html";
    const std::string strBody = std::string(3000, 'h') + "end";
    std::ofstream(source, std::ios::binary) << strBody;
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    const fs::path target = m_folder / "copy.html";
    // The answer must be ready before the page is made, because a local file is prompted for and
    // copied within the constructor.
    dialogs.QueueOK(WindowsPath(target));

    const std::string strUrl = "file://" + source.string();
    CWebObject page(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), TRUE); // Save Link As

    // No messages are pumped before these checks: the whole copy, 3003 bytes, has to be done when
    // the constructor returns, with the transfer dialog already gone.
    ASSERT_EQ(dialogs.GetCount(), 1);
    EXPECT_STREQ(dialogs.GetLast().strFileName, "source.html");
    EXPECT_TRUE(page.m_bDownloadFinished);
    EXPECT_FALSE(page.m_bDownloadActive);
    EXPECT_EQ(page.m_pTransferDlg, nullptr);
    EXPECT_EQ(ReadAll(target), strBody);
    EXPECT_EQ(boxes.GetCount(), 0);
    ASSERT_FALSE(m_site.m_removed.empty());
    // The last removal reported to the site must be this page, so that its list does not keep a
    // download that has ended.
    EXPECT_EQ(m_site.m_removed.back(), &page);
}
