// Save To Tessaly: the copy in the incoming folder and its record file read back byte for byte (the copy
// by an independent reader), the broadcast heard by a listener process, saves again and elsewhere, the
// folder forms, the failures, and the wait box.
#include "framework/OleBase/IncomingRecord.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "framework/OleBase/WaitDialog.h"
#include "platform/classlib/Exception.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/Guid.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/WinUser.h"
#include "tests/support/BroadcastListener.h"
#include "tests/support/CompoundFileReader.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The same number keys the string in kAppStrings and is passed to the template in SetUp, so the
// two must change together.
const UINT kTemplateID = 4712;
// The string holds seven newline-separated fields, which is the layout of an MFC document template
// string. A dropped newline would shift every later field by one.
const ORV_STRINGENTRY kAppStrings[] = {
    {kTemplateID, "web\nPage\nPage\nWeb Pages (*.web)\n.Web\nBrelmontWeb\nWeb Page"},
};
const ORV_RESOURCE_TABLE kAppTable = {kAppStrings, static_cast<int>(std::size(kAppStrings)), nullptr, 0};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("web") { m_hInstance = GetModuleHandle(nullptr); }
    void AddToRecentFileList(LPCTSTR lpszPathName) override { m_recent.push_back(lpszPathName); }
    std::vector<std::string> m_recent;
};

// The document answers for its title, URL and host from public fields, so a test can change them
// between two saves and see which values reached the record and the copy.
class CTestDoc : public COleBaseDoc {
public:
    BOOL HasURL() override { return TRUE; }
    void GetDocumentTitle(CString& strTitle) override { strTitle = m_strTitle; }
    void GetDocumentURL(CString& strURL) override { strURL = m_strURL; }
    void GetDocumentHost(CString& strHost) override { strHost = m_strHost; }
    // The throw comes before the base class writes anything. With m_bFailSave clear the output is
    // the base class's alone, which is what the check of the Contents stream relies on.
    void Serialize(CArchive& ar) override {
        if (m_bFailSave)
            AfxThrowArchiveException(CArchiveException::generic);
        COleBaseDoc::Serialize(ar);
    }

    CString m_strURL = "http://www.brelmont.example/";
    CString m_strHost = "www.brelmont.example";
    CString m_strTitle = "Brelmont Home";
    bool m_bFailSave = false;
};

// What this process's own top-level window saw of the broadcast, and the wait box at that moment.
struct CHeard {
    WPARAM wParam;
    LPARAM lParam;
    // Derived from the text: a box whose text is empty counts as not shown.
    bool bWaitBoxShown;
    std::string strWaitText;
    bool bWaitCursor;
};
// Filled by OwnWindowProc and emptied in TearDown. It outlives the fixture, so entries left here
// would be counted by the next test.
std::vector<CHeard> g_heard;
UINT g_nIncoming = 0;

// The visible wait box's text, or "" without one.
std::string WaitBoxText() {
    // Hidden widgets are passed over, so a box that still exists but has been taken off the screen
    // does not count as showing.
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (!pWidget->isVisible() || pWidget->windowTitle() != "Please Wait")
            continue;
        // The window handle travels as a dynamic property of the Qt widget. It leads from the
        // widget found by title to the dialog item that holds the text.
        HWND hDlg = reinterpret_cast<HWND>(pWidget->property("orvanta.hwnd").toULongLong());
        // Starts empty, so a read that fills nothing yields "". At most 511 characters come back.
        char szText[512] = "";
        GetWindowText(GetDlgItem(hDlg, IDC_SUITE_WAIT_TEXT), szText, sizeof szText);
        return szText;
    }
    return std::string();
}

// The box and the cursor are sampled while the message is being handled, because both are gone
// once the save has returned and a test could no longer see them.
LRESULT OwnWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // g_nIncoming is 0 until SetUp registers the message, and 0 is also WM_NULL. Without the
    // second test such a message would be recorded as a broadcast.
    if (nMsg == g_nIncoming && nMsg != 0) {
        const std::string strText = WaitBoxText();
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        g_heard.push_back(
            {wParam, lParam, !strText.empty(), strText, pCursor && pCursor->shape() == Qt::WaitCursor});
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// One length byte and then the characters, as a CArchive stores a short CString: "Brelmont Home"
// becomes the byte 13 and its 13 characters. This form holds only below 255 characters, so longer
// test strings would need another prefix.
std::string ArchiveString(const std::string& str) {
    return std::string(1, static_cast<char>(str.size())) + str;
}

class SaveToAddressBookTest : public IsolatedTest {
protected:
    // The order matters. The resource module and the incoming folder must be set before a save,
    // the message must be registered before the window can recognise it, and the listener must be
    // ready before the first broadcast or it would miss it.
    void SetUp() override {
        setenv("ORVANTA_TIME_SCALE", "1000", 1); // the second Save To holds still passes in a millisecond
        EnsureQtTestApp();
        m_hSavedModule = g_hResourceModule;
        g_hResourceModule = LoadLibrary("Resources.dll");
        ASSERT_NE(g_hResourceModule, nullptr);
        AfxRegisterResourceTable(&kAppTable);
        m_incoming = m_env.Root() / "incoming";
        fs::create_directories(m_incoming);
        SetIncomingPath(AfxWindowsPath(m_incoming.string()).c_str());

        g_nIncoming = RegisterWindowMessage("BRELMONT_INCOMING_UPDATE");
        WNDCLASS wc{};
        wc.lpfnWndProc = &OwnWindowProc;
        wc.lpszClassName = "SaveToTestWindow";
        RegisterClass(&wc);
        // Created without a parent, because a broadcast reaches top-level windows only. It need
        // not be visible to receive one.
        m_hWnd = CreateWindowEx(0, "SaveToTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        m_pListener = std::make_unique<CBroadcastListener>(
            m_env.TempDir() / "listener.log",
            std::vector<std::string>{"--record", "BRELMONT_INCOMING_UPDATE"});
        ASSERT_TRUE(m_pListener->Ready());

        // The template names COleBaseDoc as its document class, but these tests have it create no
        // document: the fixture's own m_doc is attached below instead.
        m_pTemplate =
            std::make_unique<CSingleDocTemplate>(kTemplateID, RUNTIME_CLASS(COleBaseDoc), nullptr, nullptr);
        // This connects the class id that the tests then expect in two places, as the first string
        // of the record and as the root class id of the copy.
        m_server.ConnectTemplate(clsid, m_pTemplate.get(), FALSE);
        m_pTemplate->AddDocument(&m_doc);
    }
    void TearDown() override {
        // m_doc is a member of the fixture and not a heap object owned by the template, so it is
        // taken out of the template's list while both still exist.
        m_pTemplate->RemoveDocument(&m_doc);
        DestroyWindow(m_hWnd);
        g_heard.clear();
        g_hResourceModule = m_hSavedModule;
    }

    // Writes the per-user setting that names the incoming folder. Tests call it again to redirect
    // a later save, so the save has to read the setting each time.
    static void SetIncomingPath(const char* pszPath) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteString(CString("IncomingPath"), CString(pszPath));
    }

    // The set is sorted by name. A copy's name is a prefix of its record's name, so with a single
    // pair begin() is the copy and rbegin() the record.
    std::set<std::string> IncomingFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_incoming))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The record is four strings in a fixed order: class id, URL, host, title. The title is a
    // parameter because a record keeps the one from its own save, while m_doc may have a new one
    // by now. URL and host are taken from m_doc as it is at the call.
    std::string ExpectedRecord(const std::string& strTitle) const {
        return ArchiveString(AfxStringFromCLSID(clsid).str()) + ArchiveString(m_doc.m_strURL.str()) +
               ArchiveString(m_doc.m_strHost.str()) + ArchiveString(strTitle);
    }

    // Members are destroyed in reverse order, so the document goes first, then the server and the
    // template, and the application object last.
    CTestApp m_app;
    HINSTANCE m_hSavedModule = nullptr;
    fs::path m_incoming;
    HWND m_hWnd = nullptr;
    std::unique_ptr<CBroadcastListener> m_pListener;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    COleTemplateServer m_server;
    CTestDoc m_doc;
};

} // namespace

TEST_F(SaveToAddressBookTest, WritesTheCopyItsRecordAndOneBroadcast) {
    m_doc.SaveToAddressBook();

    // The copy under a new temporary name, and its record beside it: nothing else.
    const std::set<std::string> files = IncomingFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::string strCopy = *files.begin();
    // A temporary name is "afx", four upper-case hex digits and ".tmp", 11 characters in all.
    // TwoSavesGiveTwoPairsAndTwoBroadcasts tells copies from records by that length.
    EXPECT_TRUE(std::regex_match(strCopy, std::regex("afx[0-9A-F]{4}\\.tmp"))) << strCopy;
    EXPECT_EQ(*files.rbegin(), strCopy + ".Description");

    const std::string strRecord = ReadWholeFile(m_incoming / (strCopy + ".Description"));
    EXPECT_EQ(strRecord, ExpectedRecord("Brelmont Home"));
    // 0x26 is 38, the length of a class id in braces: 32 hex digits, 4 hyphens and 2 braces. The
    // next check skips this byte and reads the 38 characters.
    EXPECT_EQ(strRecord.substr(0, 2), "\x26{");
    EXPECT_EQ(strRecord.substr(1, 38), "{1C2D3E4F-1111-4222-8333-444455556666}");

    const CCompoundFileContents copy = ReadCompoundFileIndependently(m_incoming / strCopy);
    ASSERT_TRUE(copy.bRead);
    EXPECT_EQ(copy.strRootClassId, AfxStringFromCLSID(clsid).str());
    // The whole map is compared, so an extra stream fails as well as a wrong one. Contents starts
    // with four zero bytes, followed by URL, host and title, each with its length byte.
    EXPECT_EQ(copy.streams,
              (std::map<std::string, std::string>{
                  {"Contents", std::string(4, '\0') + ArchiveString("http://www.brelmont.example/") +
                                   ArchiveString("www.brelmont.example") + ArchiveString("Brelmont Home")}}));

    // One broadcast, heard by the other process and by this one, after the record was written, while the
    // wait box and the wait cursor showed; both are gone afterwards.
    EXPECT_EQ(m_pListener->Lines(), std::vector<std::string>{"BRELMONT_INCOMING_UPDATE 0 0"});
    // Asserted and not merely expected, because the lines below index the first entry.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].wParam, 0u);
    EXPECT_EQ(g_heard[0].lParam, 0);
    EXPECT_TRUE(g_heard[0].bWaitBoxShown);
    EXPECT_EQ(g_heard[0].strWaitText, "Saving Brelmont Home to Tessaly...");
    EXPECT_TRUE(g_heard[0].bWaitCursor);
    EXPECT_EQ(WaitBoxText(), "");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The document now is that copy, shown in Tessaly, and off the recent list.
    EXPECT_EQ(m_doc.GetPathName(), AfxWindowsPath((m_incoming / strCopy).string()));
    // These two paths being equal is what marks the document as the incoming copy. A later save to
    // the same path then renews the record.
    EXPECT_EQ(m_doc.m_strIncomingPath, m_doc.GetPathName());
    EXPECT_TRUE(m_doc.m_bInIncomingFolder);
    EXPECT_EQ(m_doc.GetTitle(), "Brelmont Home (Tessaly)");
    EXPECT_TRUE(m_app.m_recent.empty());
}

TEST_F(SaveToAddressBookTest, TwoSavesGiveTwoPairsAndTwoBroadcasts) {
    m_doc.SaveToAddressBook();
    // Kept as a copy, because the second save gives the document a new path.
    const CString strFirst = m_doc.GetPathName();
    m_doc.m_strTitle = "Second Title";
    m_doc.SaveToAddressBook();

    const std::set<std::string> files = IncomingFiles();
    ASSERT_EQ(files.size(), 4u);
    std::vector<std::string> copies;
    // Copies have 11 characters, while records have 23 because ".Description" adds 12.
    for (const std::string& strName : files)
        if (strName.size() == 11)
            copies.push_back(strName);
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& strCopy : copies)
        EXPECT_EQ(files.count(strCopy + ".Description"), 1u) << strCopy;
    EXPECT_NE(m_doc.GetPathName(), strFirst);
    EXPECT_EQ(m_doc.GetPathName(), m_doc.m_strIncomingPath);
    // Each record tells of the document as it was at its save.
    const std::string strFirstName = fs::path(AfxHostPath(strFirst)).filename().string();
    const std::string strSecondName = fs::path(AfxHostPath(m_doc.GetPathName())).filename().string();
    EXPECT_EQ(ReadWholeFile(m_incoming / (strFirstName + ".Description")), ExpectedRecord("Brelmont Home"));
    EXPECT_EQ(ReadWholeFile(m_incoming / (strSecondName + ".Description")), ExpectedRecord("Second Title"));
    EXPECT_EQ(m_pListener->Lines(),
              (std::vector<std::string>{"BRELMONT_INCOMING_UPDATE 0 0", "BRELMONT_INCOMING_UPDATE 0 0"}));
}

TEST_F(SaveToAddressBookTest, SavingTheCopyAgainRewritesItsRecordUntilSavedElsewhere) {
    m_doc.SaveToAddressBook();
    const std::string strCopy = fs::path(AfxHostPath(m_doc.GetPathName())).filename().string();

    // File Save while the document still is the copy: the record again, with what changed, and a
    // broadcast again.
    m_doc.m_strTitle = "Renamed";
    // Saves to the path the document already has, so no new pair appears and the existing record
    // is overwritten in place.
    ASSERT_TRUE(m_doc.DoFileSave());
    EXPECT_EQ(ReadWholeFile(m_incoming / (strCopy + ".Description")), ExpectedRecord("Renamed"));
    EXPECT_EQ(m_pListener->Lines().size(), 2u);

    // Saved elsewhere: no longer the incoming copy; later saves there write no record and tell nobody.
    const fs::path other = m_env.TempDir() / "page.web";
    // TRUE makes the document take over the new path, which ends its role as the incoming copy.
    ASSERT_TRUE(m_doc.DoSave(AfxWindowsPath(other.string()).c_str(), TRUE));
    EXPECT_FALSE(m_doc.m_bInIncomingFolder);
    EXPECT_EQ(m_doc.GetTitle(), "Renamed (tmp)");
    m_doc.m_strTitle = "Renamed Again";
    ASSERT_TRUE(m_doc.DoFileSave());
    EXPECT_FALSE(fs::exists(other.string() + ".Description"));
    // The document's title is "Renamed Again" by now. The old record still says "Renamed", so the
    // save elsewhere did not reach back into the incoming folder.
    EXPECT_EQ(ReadWholeFile(m_incoming / (strCopy + ".Description")), ExpectedRecord("Renamed"));
    EXPECT_EQ(m_pListener->Lines().size(), 2u);
    EXPECT_EQ(g_heard.size(), 2u);
}

TEST_F(SaveToAddressBookTest, TheFolderGetsOneSeparatorWhateverItsForm) {
    const std::string strFolder = AfxWindowsPath(m_incoming.string());
    // With the trailing backslash, appending a separator blindly would give two in a row. Without
    // it, leaving the separator out would glue "afx" to the folder name.
    for (const std::string& strSetting : {strFolder, strFolder + "\\"}) {
        SetIncomingPath(strSetting.c_str());
        m_doc.SaveToAddressBook();
        const std::string strPath = m_doc.GetPathName().str();
        // rfind with start position 0 can only match at the beginning, so this tests that the path
        // starts with the folder, one separator and "afx".
        EXPECT_EQ(strPath.rfind(strFolder + "\\afx", 0), 0u) << strSetting << " gave " << strPath;
        EXPECT_EQ(strPath.find("\\\\"), std::string::npos) << strPath;
        EXPECT_TRUE(fs::exists(AfxHostPath(strPath.c_str()) + ".Description")) << strPath;
    }
}

TEST_F(SaveToAddressBookTest, AFolderThatCannotTakeTheCopyIsReported) {
    const std::string strMissing = AfxWindowsPath((m_env.Root() / "no-such-folder").string());
    SetIncomingPath(strMissing.c_str());
    // A path from before the failed save, so that the check below can see it untouched. FALSE asks
    // for no entry in the recent list.
    m_doc.SetPathName("Z:\\somewhere\\page.web", FALSE);
    CMessageBoxRecorder boxes;
    m_doc.SaveToAddressBook();
    ASSERT_EQ(boxes.GetCount(), 1);
    EXPECT_NE(boxes.GetAt(0).strText.Find(strMissing.c_str()), -1) << boxes.GetAt(0).strText.GetString();
    EXPECT_EQ(m_doc.GetPathName(), "Z:\\somewhere\\page.web");
    EXPECT_TRUE(m_pListener->Lines().empty());
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(WaitBoxText(), "");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SaveToAddressBookTest, AFailedSaveIsTracedAndLeavesNothingBehind) {
    std::vector<std::string> traces;
    // The sink refers to the local vector, so it has to be removed again before the vector goes
    // out of scope.
    SetTraceSink([&](const std::string& strText) { traces.push_back(strText); });
    m_doc.m_bFailSave = true;
    CMessageBoxRecorder boxes;
    m_doc.SaveToAddressBook();
    SetTraceSink({});
    // The class library's message of the failed save; the command adds none of its own.
    EXPECT_EQ(boxes.GetCount(), 1);
    EXPECT_NE(
        std::find(traces.begin(), traces.end(), "Warning: file save failed during File.Save To Tessaly.\n"),
        traces.end());
    // Not even the file under the temporary name remains, so a reader of the folder cannot find a
    // copy without a record.
    EXPECT_TRUE(IncomingFiles().empty());
    EXPECT_TRUE(m_pListener->Lines().empty());
    EXPECT_TRUE(m_doc.GetPathName().IsEmpty());
}

TEST_F(SaveToAddressBookTest, ARecordThatCannotBeWrittenSurfacesAsAFileException) {
    // A folder where the record file belongs.
    const fs::path copy = m_incoming / "afx0001.tmp";
    fs::create_directory(copy.string() + ".Description");
    // Setting the incoming path by hand makes DoSave treat this file as the incoming copy. The
    // test can thus choose the name and block its record beforehand.
    m_doc.m_strIncomingPath = AfxWindowsPath(copy.string()).c_str();
    EXPECT_THROW(m_doc.DoSave(m_doc.m_strIncomingPath, TRUE), CFileException);
    // The broadcast follows the record, so a record that fails to be written means nobody is told
    // of the copy.
    EXPECT_TRUE(m_pListener->Lines().empty());
    EXPECT_TRUE(g_heard.empty());
    // The save's wait cursor ended with it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitDialogText, TheTitleTakesThePlaceOfTheFirstString) {
    // Longer than common fixed buffers, so a title cut off or overrunning one would show.
    const std::string strLong(600, 'L');
    const struct {
        const char* pszFormat;
        std::string strTitle;
        std::string strWant;
    } cases[] = {
        {"Saving %s to Tessaly...", "Page", "Saving Page to Tessaly..."},
        {"Saving %s to Tessaly...", strLong, "Saving " + strLong + " to Tessaly..."},
        // A title is never read as a format.
        {"Saving %s to Tessaly...", "100% %s %d %n", "Saving 100% %s %d %n to Tessaly..."},
        {"%s and %s", "one", "one and %s"},
        {"100%% of %s", "it", "100% of it"},
        {"No title here", "Page", "No title here"},
        {"Cut %", "Page", "Cut %"},
        {"", "Page", ""},
    };
    // FormatText is called without any box. Only the first %s is replaced, %% becomes a single
    // percent sign, and a lone percent at the end stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(CWaitDialog::FormatText(c.pszFormat, c.strTitle.c_str()), c.strWant) << c.pszFormat;
}

TEST_F(IsolatedTest, TheWaitBoxReadsItsTemplateTextUpTo79Characters) {
    EnsureQtTestApp();
    // 79 characters and then the place of the title: the title never shows.
    static const std::string s_strCut = std::string(79, 'x') + " %s";
    // The item keeps a bare pointer into s_strCut and the tables point to one another, so all of
    // them are static and stay valid while registered.
    static const ORV_DLGITEM s_items[] = {
        {"STATIC", s_strCut.c_str(), IDC_SUITE_WAIT_TEXT, WS_CHILD | WS_VISIBLE, 0, 8, 12, 204, 20}};
    static const ORV_DLGTEMPLATE s_dialogs[] = {{IDD_SUITE_WAIT, WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0,
                                                 220, 44, "Please Wait", "MS Sans Serif", 8, s_items, 1}};
    static const ORV_RESOURCE_TABLE s_table = {nullptr, 0, s_dialogs, 1};
    const HINSTANCE hSaved = g_hResourceModule;
    // Makes this table the place where resources are looked up, so the dialog finds the template
    // above and not the suite's own.
    g_hResourceModule = AfxRegisterResourceTable(&s_table);
    {
        // The template text has 82 characters, 79 times x and then " %s". Reading stops at 79, so
        // no %s is left for the title to replace. The box lasts as long as this object, hence the
        // inner scope.
        CWaitDialog dlg("Title");
        ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
        EXPECT_EQ(WaitBoxText(), std::string(79, 'x'));
    }
    EXPECT_EQ(WaitBoxText(), "");
    // Without the template there is no box, and nothing else goes wrong.
    g_hResourceModule = nullptr;
    {
        CWaitDialog dlg("Title");
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    }
    // This test uses IsolatedTest directly, without the fixture's TearDown, so it restores the
    // module itself.
    g_hResourceModule = hSaved;
}
