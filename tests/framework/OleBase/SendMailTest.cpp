// Send: the calls the mail library gets (recorded by the stand-in library that ORVANTA_MAPI_LIBRARY puts
// in its place) with their flags and arguments, the mailed reference read back by an independent reader,
// each failure's message, the address dialog, and when the command is offered at all.
#include "framework/OleBase/MapiMail.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/menu/Menu.h"
#include "platform/ole/Guid.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WinIni.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/WinUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CompoundFileReader.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMainFrame.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Drives a document's send command, or the mail class directly, against a recording library chosen
// through environment variables, then compares the text log with exact expected lines. The fixture
// puts the log path, the canned results and the registry value back to a known state before its
// tests, because the tests change them for the whole process. Temporary files are checked by
// listing the temporary folder afterwards. The closing part can't share a process with the rest:
// it starts this same binary again with a filter for a single reporting test and compares the
// report that child writes.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(ORVANTA_BINARY_DIR) / "bin";
// Also the key of the first string below; 4714, one higher, is the gopher template's.
const UINT kTemplateID = 4713;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("web") { m_hInstance = GetModuleHandle(nullptr); }
};

// A document whose URL, host and title come from plain fields, so that a test can change what gets
// mailed without loading anything. The using-declarations stand in the public section to let the
// tests call the two command handlers directly.
class CTestDoc : public COleBaseDoc {
public:
    BOOL HasURL() override { return m_bHasURL; }
    void GetDocumentTitle(CString& strTitle) override { strTitle = m_strTitle; }
    void GetDocumentURL(CString& strURL) override { strURL = m_strURL; }
    void GetDocumentHost(CString& strHost) override {
        // Throwing from this getter strikes after the logon and before the send, which is the
        // moment the cleanup test needs.
        if (m_bFailHost)
            AfxThrowFileException(CFileException::diskFull);
        strHost = m_strHost;
    }
    using COleBaseDoc::OnFileSendMail;
    using COleBaseDoc::OnUpdateFileSendMail;

    BOOL m_bHasURL = TRUE;
    bool m_bFailHost = false;
    CString m_strURL = "http://www.brelmont.example/";
    CString m_strHost = "www.brelmont.example";
    CString m_strTitle = "Brelmont Home";
};

class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_nEnabled = bOn ? 1 : 0; }
    // -1 means Enable was never called, which differs from both 1 (enabled) and 0 (disabled).
    int m_nEnabled = -1;
};

// Stores the MAPI word in the registry key that stands for WIN.INI's mail section. The ASSERT
// returns from this helper alone, so a caller goes on after a failed create, with the failure
// recorded.
void SetWinIniMapi(const char* pszValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, ORV_WININI_MAIL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &hKey, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ value's size counts the terminating zero: "1" is stored as 2 bytes.
    RegSetValueEx(hKey, "MAPI", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                  static_cast<DWORD>(std::strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

// A final line break adds no empty last element, and empty text gives an empty vector, which the
// tests read as "no calls".
std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> lines;
    std::istringstream in(strText);
    std::string strLine;
    while (std::getline(in, strLine))
        lines.push_back(strLine);
    return lines;
}

// Writes a handle the way the log does. The cast to an integer gives "0x0" for null, where %p may
// print something else depending on the C library.
std::string Hex(const void* p) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return sz;
}

// Builds the archived form of a short string: one length byte, then the characters without a
// terminator. "Brelmont Home" becomes byte 13 followed by its 13 characters. The length has to fit
// that single byte, so this doesn't serve for long texts.
std::string ArchiveString(const std::string& str) {
    return std::string(1, static_cast<char>(str.size())) + str;
}

// Lends a stack-like document to a template and a frame for the length of one test. The document
// is a member and not a heap object, so the template must give it up again before either is
// destroyed.
class SendMailTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Static because the registered table is kept by pointer and has to outlive SetUp. The
        // parts between line breaks follow the document template's order; the name and extension
        // parts yield the attachment names tested below, "Page" with ".Web" and "Gopher Directory"
        // with ".Gop".
        static const ORV_STRINGENTRY s_strings[] = {
            {kTemplateID, "web\nPage\nPage\nWeb Pages (*.web)\n.Web\nBrelmontWeb\nWeb Page"},
            {kTemplateID + 1, "gopher\nGopher Directory\nGopher Directory\nGopher (*.gop)\n.Gop\nX\nY"},
        };
        // The 2 counts the entries of s_strings and must grow with them.
        static const ORV_RESOURCE_TABLE s_table = {s_strings, 2, nullptr, 0};
        AfxRegisterResourceTable(&s_table);
        m_log = m_env.TempDir() / "mapi.log";
        setenv("ORVANTA_MAPI_LOG", m_log.c_str(), 1);
        UseLibrary("libmapi_recorder.so");
        // The table tests set these variables and leave them set, so a test running later in the
        // same process would otherwise inherit a failure result.
        for (const char* pszCall : {"LOGON", "LOGOFF", "SEND", "ADDRESS"})
            unsetenv((std::string("ORVANTA_MAPI_") + pszCall + "_RESULT").c_str());
        unsetenv("ORVANTA_MAPI_ADDRESS_REPLY");
        unsetenv("ORVANTA_MAPI_ADDRESS_FILL_ALWAYS");
        // With "1" stored, mail is offered even on a machine without a mail program, so these
        // tests don't depend on the desktop they run on.
        SetWinIniMapi("1");

        m_pTemplate =
            std::make_unique<CSingleDocTemplate>(kTemplateID, RUNTIME_CLASS(COleBaseDoc), nullptr, nullptr);
        m_pTemplate->AddDocument(&m_doc);
        m_pFrame = std::make_unique<CTestMainFrame>(m_app, m_doc);
    }
    void TearDown() override {
        // The frame was built on the application and the document, so it goes first. The document
        // then leaves the template: m_doc is declared after m_pTemplate and is destroyed before
        // it, and the template must not be left holding a dead document.
        m_pFrame.reset();
        m_pTemplate->RemoveDocument(&m_doc);
    }

    // Loads this library as "MAPI32.DLL" at the next need.
    void UseLibrary(const std::string& strFile) {
        setenv("ORVANTA_MAPI_LIBRARY", (kBin / strFile).c_str(), 1);
        // Forgetting the loaded handle is what makes the new variable count; otherwise the library
        // loaded earlier would stay in use.
        AfxAppState().m_hInstMail = nullptr;
    }

    // Reads the log afresh at each use. A call can take several elements, since its files and
    // recipients follow it as lines indented by two spaces.
    std::vector<std::string> Calls() const { return SplitLines(ReadWholeFile(m_log)); }
    std::string Ui() const { return Hex(m_pFrame->Frame()->GetSafeHwnd()); }

    // The temporary files Send may have left.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        // rfind with position 0 tests for the prefix alone, so "afx" further inside a name doesn't
        // match.
        for (const auto& entry : fs::directory_iterator(m_env.TempDir()))
            if (entry.path().filename().string().rfind("afx", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Declared first, so it is constructed before the document and frame that work under it, and
    // destroyed after them.
    CTestApp m_app;
    fs::path m_log;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    CTestDoc m_doc;
    std::unique_ptr<CTestMainFrame> m_pFrame;
};

} // namespace

TEST_F(SendMailTest, SendMailsAReferenceToTheDocument) {
    CMessageBoxRecorder boxes;
    // The command as the menu sends it, through the frame's route to the document.
    m_pFrame->Frame()->SendMessage(WM_COMMAND, ID_FILE_SEND_MAIL, 0);
    EXPECT_EQ(boxes.GetCount(), 0);

    const std::vector<std::string> calls = Calls();
    // Three calls make four lines, because the send is followed by one line for its file. Fatal on
    // a mismatch, as the lines are indexed below.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "MAPILogon ui=" + Ui() + " profile=<null> password=<null> flags=9 reserved=0");
    // Session 4242 is the one the logon handed out; seeing it here and in the logoff shows that it
    // was carried through. The text is the URL and two line breaks, which the log writes as \n.
    EXPECT_EQ(calls[1],
              "MAPISendMail session=4242 ui=" + Ui() +
                  " flags=9 reserved=0 subject=\"Brelmont Home\" note=\"http://www.brelmont.example/\\n\\n\""
                  " type=<null> date=<null> conversation=<null> msgflags=0 originator=<null>"
                  " recips=0/<null> files=1");
    const std::string strFilePrefix = "  file reserved=0 flags=0 position=-1 path=\"";
    ASSERT_EQ(calls[2].rfind(strFilePrefix, 0), 0u) << calls[2];
    // The temporary name differs from run to run, so it is cut out between the prefix and the next
    // quote, and the rest of the line is then compared around it.
    const std::string strPath = calls[2].substr(
        strFilePrefix.size(), calls[2].find('"', strFilePrefix.size()) - strFilePrefix.size());
    EXPECT_EQ(calls[2], strFilePrefix + strPath + "\" name=\"Page.Web\" filetype=<null>");
    // The log doubles each backslash.
    std::string strHostForm;
    // Undoes the doubling: at a pair of backslashes one is copied and the second skipped, so a\\b
    // becomes a\b.
    for (size_t i = 0; i < strPath.size(); ++i) {
        strHostForm += strPath[i];
        if (strPath[i] == '\\' && i + 1 < strPath.size() && strPath[i + 1] == '\\')
            ++i;
    }
    EXPECT_EQ(calls[3], "MAPILogoff session=4242 ui=" + Ui() + " flags=2 reserved=0");

    // A temporary file of the system's temporary folder, gone once the command ended.
    const std::string strTempFolder = AfxWindowsPath(m_env.TempDir().string()) + "\\afx";
    EXPECT_EQ(strHostForm.rfind(strTempFolder, 0), 0u) << strHostForm;
    EXPECT_TRUE(TempFiles().empty());

    // What was mailed: a compound file of the program's class holding only the header, value 1.
    const CCompoundFileContents mailed = ReadCompoundFileIndependently(m_log.string() + ".attach1");
    ASSERT_TRUE(mailed.bRead);
    EXPECT_EQ(mailed.strRootClassId, AfxStringFromCLSID(clsid).str());
    // Comparing the whole map also fails on an additional stream. The explicit length 4 is needed
    // for the header, since a plain literal would end at its first zero byte; the value 1 is
    // stored low byte first.
    EXPECT_EQ(mailed.streams,
              (std::map<std::string, std::string>{
                  {"Contents", std::string("\x01\0\0\0", 4) + ArchiveString("http://www.brelmont.example/") +
                                   ArchiveString("www.brelmont.example") + ArchiveString("Brelmont Home")}}));
}

// Logon results 1 and 3 don't stop the command, while 2 and 8 end it with a message and without a
// logoff, there being no session. Once a send was tried the logoff follows whatever the send
// returned, and results 1 and 3 of the send stay silent.
TEST_F(SendMailTest, EachResultOfTheMailSystemHasItsAnswer) {
    const std::string strSendFailed = AfxLoadStdString(AFX_IDP_FAILED_MAPI_SEND).str();
    const struct {
        const char* pszName;
        const char* pszLogon;
        const char* pszSend;
        std::vector<std::string> calls; // the calls' names in order
        std::vector<std::string> boxes;
    } cases[] = {
        {"sent", "0", "0", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {}},
        {"logon cancelled: the send goes on", "1", "0", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {}},
        {"no logon to be had: the send goes on", "3", "0", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {}},
        {"logon refused", "2", "0", {"MAPILogon"}, {"Mail logon lailed"}},
        {"too many sessions", "8", "0", {"MAPILogon"}, {"Mail logon lailed"}},
        {"compose dialog cancelled", "0", "1", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {}},
        {"send without logon", "0", "3", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {}},
        {"send failed", "0", "2", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {strSendFailed}},
        {"attachment not found", "0", "11", {"MAPILogon", "MAPISendMail", "MAPILogoff"}, {strSendFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Starts the log over, so that the calls compared below belong to this case.
        fs::remove(m_log);
        setenv("ORVANTA_MAPI_LOGON_RESULT", c.pszLogon, 1);
        setenv("ORVANTA_MAPI_SEND_RESULT", c.pszSend, 1);
        CMessageBoxRecorder boxes;
        m_doc.OnFileSendMail();
        std::vector<std::string> names;
        // Keeps the call's name alone: indented detail lines are passed over, and "MAPILogon
        // ui=..." is cut at its first blank.
        for (const std::string& strCall : Calls())
            if (strCall.rfind("  ", 0) != 0)
                names.push_back(strCall.substr(0, strCall.find(' ')));
        EXPECT_EQ(names, c.calls);
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : boxes.GetRecords())
            texts.push_back(box.strText.str());
        EXPECT_EQ(texts, c.boxes);
        // The mailed file is gone whatever the answer, and none is made without a logon.
        EXPECT_TRUE(TempFiles().empty());
    }
}

// One library can't be loaded at all, the other loads but lacks the send function. Both must be
// noticed before the logon, and the later Send must return FALSE without a second message.
TEST_F(SendMailTest, AMailLibraryThatCannotLoadOrCannotSendIsReported) {
    const struct {
        const char* pszFile;
        UINT nPrompt;
    } cases[] = {{"no-such-library.so", AFX_IDP_FAILED_MAPI_LOAD},
                 {"libmapi_recorder_nosend.so", AFX_IDP_INVALID_MAPI_DLL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFile);
        UseLibrary(c.pszFile);
        CMessageBoxRecorder boxes;
        // Made after the recorder, because the message already comes up during construction.
        CMapiMail mail(nullptr);
        EXPECT_TRUE(mail.LogonFailed());
        EXPECT_FALSE(mail.Send("subject", "text", TRUE));
        ASSERT_EQ(boxes.GetCount(), 1);
        EXPECT_EQ(boxes.GetAt(0).strText, AfxLoadStdString(c.nPrompt));
        // Guards the comparison above: if the string resource were missing, both sides would be
        // empty and still equal.
        EXPECT_FALSE(boxes.GetAt(0).strText.IsEmpty());
        EXPECT_TRUE(Calls().empty()); // not even a logon
    }
    // The command stops there too, without a file.
    CMessageBoxRecorder boxes;
    // The library of the last case is still selected, so this runs against the one that can't
    // send.
    m_doc.OnFileSendMail();
    EXPECT_EQ(boxes.GetCount(), 1);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(SendMailTest, AFailureWhileWritingTheReferenceLeavesNoFile) {
    m_doc.m_bFailHost = true;
    // The exception has to leave the handler, not be swallowed, and the file and the session must
    // be cleaned up on its way out.
    EXPECT_THROW(m_doc.OnFileSendMail(), CFileException);
    EXPECT_TRUE(TempFiles().empty());
    // Nothing was sent, and the logon still ended.
    const std::vector<std::string> calls = Calls();
    // Exactly two lines, so neither a send nor a file line came between logon and logoff.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 10), "MAPILogon ");
    EXPECT_EQ(calls[1].substr(0, 11), "MAPILogoff ");
}

// "Gopher Directory" loses its blank and gains the template's extension: "GopherDirectory.Gop".
TEST_F(SendMailTest, TheAttachmentIsNamedByTheTemplateWithoutBlanks) {
    CSingleDocTemplate gopher(kTemplateID + 1, RUNTIME_CLASS(COleBaseDoc), nullptr, nullptr);
    // The document moves to the local template for one send and then back. It must be back before
    // the end, because the local template dies here and TearDown removes the document from
    // m_pTemplate.
    m_pTemplate->RemoveDocument(&m_doc);
    gopher.AddDocument(&m_doc);
    m_doc.OnFileSendMail();
    gopher.RemoveDocument(&m_doc);
    m_pTemplate->AddDocument(&m_doc);
    // Without this flag a send that logged no file line would pass the loop unnoticed.
    bool bFound = false;
    for (const std::string& strCall : Calls())
        if (strCall.rfind("  file ", 0) == 0) {
            EXPECT_NE(strCall.find(" name=\"GopherDirectory.Gop\" "), std::string::npos) << strCall;
            bFound = true;
        }
    EXPECT_TRUE(bFound);
}

// Each case starts with Ann (To), Cy (Cc) and Dee (To). An accepted dialog replaces the recipients
// of the class asked for, a cancelled one changes nothing but still returns TRUE, and a failed one
// returns FALSE with a message and keeps the list.
TEST_F(SendMailTest, PickRecipientsTable) {
    struct CCase {
        const char* pszName;
        // -1 asks for all classes at once.
        int nClass;
        const char* pszCaption;
        const char* pszResult;
        // What the dialog hands back: class|name|address, with a semicolon between recipients.
        const char* pszReply;
        // Makes the recorder hand out the reply even when its result is a failure.
        bool bFillAlways;
        BOOL bReturn;
        std::vector<std::string> addressCall; // the MAPIAddress line and its records
        std::vector<std::string> after;       // "class name address" of the recipients afterwards
        bool bFreed;                          // the reply was given back
        bool bBox;
    };
    // The window is 0x0 because the mail object below is made without a parent.
    const std::string strStart = "MAPIAddress session=4242 ui=0x0";
    // When a single class is picked, its recipients go to the dialog as class 1 under that class's
    // label, and the answer is translated back. In the Cc case Cy is logged as class 1, Gil
    // returns as class 1 and ends up as "2 Gil gil@z", placed after the untouched Ann and Dee.
    // With -1 the classes pass through unchanged both ways. An empty caption reaches the library
    // as null.
    const CCase cases[] = {
        {"all classes, accepted",
         -1,
         "Choose",
         "0",
         "1|Eve|eve@x;3|Fay|fay@y",
         false,
         TRUE,
         {strStart + " caption=\"Choose\" editfields=-1 labels=<null> recips=3 flags=1 reserved=0",
          "  recip class=1 name=\"Ann\" address=\"ann@x\" reserved=0 eid=0/null",
          "  recip class=2 name=\"Cy\" address=\"cy@x\" reserved=0 eid=0/null",
          "  recip class=1 name=\"Dee\" address=\"dee@x\" reserved=0 eid=0/null"},
         {"1 Eve eve@x", "3 Fay fay@y"},
         true,
         false},
        {"carbon copies, accepted: the others stay",
         MAPI_CC,
         "",
         "0",
         "1|Gil|gil@z",
         false,
         TRUE,
         {strStart + " caption=<null> editfields=1 labels=\"&Cc\" recips=1 flags=1 reserved=0",
          "  recip class=1 name=\"Cy\" address=\"cy@x\" reserved=0 eid=0/null"},
         {"1 Ann ann@x", "1 Dee dee@x", "2 Gil gil@z"},
         true,
         false},
        {"blind copies, cancelled",
         MAPI_BCC,
         "",
         "1",
         "",
         false,
         TRUE,
         {strStart + " caption=<null> editfields=1 labels=\"&Bcc\" recips=0 flags=1 reserved=0"},
         {"1 Ann ann@x", "2 Cy cy@x", "1 Dee dee@x"},
         false,
         false},
        // The mail system hands nothing out when it fails: nothing is given back to it.
        {"failed, nothing handed out",
         MAPI_TO,
         "",
         "2",
         "",
         false,
         FALSE,
         {strStart + " caption=<null> editfields=1 labels=\"&To\" recips=2 flags=1 reserved=0",
          "  recip class=1 name=\"Ann\" address=\"ann@x\" reserved=0 eid=0/null",
          "  recip class=1 name=\"Dee\" address=\"dee@x\" reserved=0 eid=0/null"},
         {"1 Ann ann@x", "2 Cy cy@x", "1 Dee dee@x"},
         false,
         true},
        {"failed with a reply handed out",
         MAPI_TO,
         "",
         "2",
         "1|Hal|hal@z",
         true,
         FALSE,
         {strStart + " caption=<null> editfields=1 labels=\"&To\" recips=2 flags=1 reserved=0",
          "  recip class=1 name=\"Ann\" address=\"ann@x\" reserved=0 eid=0/null",
          "  recip class=1 name=\"Dee\" address=\"dee@x\" reserved=0 eid=0/null"},
         {"1 Ann ann@x", "2 Cy cy@x", "1 Dee dee@x"},
         true,
         true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        setenv("ORVANTA_MAPI_ADDRESS_RESULT", c.pszResult, 1);
        setenv("ORVANTA_MAPI_ADDRESS_REPLY", c.pszReply, 1);
        if (c.bFillAlways)
            setenv("ORVANTA_MAPI_ADDRESS_FILL_ALWAYS", "1", 1);
        else
            unsetenv("ORVANTA_MAPI_ADDRESS_FILL_ALWAYS");
        CMessageBoxRecorder boxes;
        CMapiMail mail(nullptr);
        ASSERT_FALSE(mail.LogonFailed());
        mail.AddRecipient("Ann", "ann@x", MAPI_TO);
        mail.AddRecipient("Cy", "cy@x", MAPI_CC);
        mail.AddRecipient("Dee", "dee@x", MAPI_TO);
        EXPECT_TRUE(mail.HasRecipients());
        // Removed after the logon, so that the log begins with the address call.
        fs::remove(m_log);
        EXPECT_EQ(mail.PickRecipients(c.nClass, c.pszCaption), c.bReturn);

        std::vector<std::string> calls = Calls();
        // The release must be the last line logged. It is taken off so that the remainder can be
        // compared with the expected address call, and whether it was there is checked separately.
        const bool bFreed = !calls.empty() && calls.back() == "MAPIFreeBuffer ours";
        if (bFreed)
            calls.pop_back();
        EXPECT_EQ(calls, c.addressCall);
        EXPECT_EQ(bFreed, c.bFreed);
        std::vector<std::string> after;
        CString strName, strAddress;
        int nClass = 0;
        // GetRecipient ends the loop by returning false for the first index past the list.
        for (int i = 0; mail.GetRecipient(i, strName, strAddress, nClass); ++i)
            after.push_back(std::to_string(nClass) + " " + strName.str() + " " + strAddress.str());
        EXPECT_EQ(after, c.after);
        ASSERT_EQ(boxes.GetCount(), c.bBox ? 1 : 0);
        if (c.bBox) {
            EXPECT_EQ(boxes.GetAt(0).strText, "Mail address lookup failed");
        }
    }
}

// The recorder starts at -1, so the handler must really call Enable in both cases; leaving the
// state alone would fail too.
TEST_F(SendMailTest, WithMailSendNeedsAURL) {
    for (BOOL bHasURL : {TRUE, FALSE}) {
        m_doc.m_bHasURL = bHasURL;
        CRecordingCmdUI state;
        state.m_nID = ID_FILE_SEND_MAIL;
        m_doc.OnUpdateFileSendMail(&state);
        EXPECT_EQ(state.m_nEnabled, bHasURL ? 1 : 0);
    }
}

// --- When mail is offered at all: judged once per process, so each case runs in a process of its own ---

namespace {

// The child's report: three menus after their update, then availability before and after WIN.INI says "1".
TEST(SendMailChild, ReportsAvailabilityAndMenu) {
    // The variable names the report file. An ordinary run of the test binary doesn't set it, and
    // the test then skips itself.
    const char* pszOut = std::getenv("ORVANTA_SENDMAIL_CHILD_OUT");
    if (!pszOut)
        GTEST_SKIP() << "run by SendMailAvailability only";
    std::ofstream out(pszOut);
    CTestDoc doc;
    // Send stands in the middle, at the end and at the start, the places where removing it leaves
    // a doubled, a trailing and a leading separator. A 0 stands for a separator.
    for (const auto& items : {std::vector<UINT>{ID_FILE_SAVE, 0, ID_FILE_SEND_MAIL, 0, ID_APP_EXIT},
                              std::vector<UINT>{ID_FILE_SAVE, 0, ID_FILE_SEND_MAIL},
                              std::vector<UINT>{ID_FILE_SEND_MAIL, 0, ID_APP_EXIT}}) {
        CMenu menu;
        menu.CreatePopupMenu();
        for (UINT nID : items)
            menu.AppendMenu(nID ? MF_STRING : MF_SEPARATOR, nID, nID ? "item" : nullptr);
        AfxUpdateMenuCmdUI(&doc, &menu, FALSE);
        out << "menu=";
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT nID = menu.GetMenuItemID(static_cast<int>(i));
            out << (i ? "," : "") << nID;
            // The expected texts contain no "(grayed)", so an item that is present but disabled
            // shows up as a difference.
            if (nID == ID_FILE_SEND_MAIL && (menu.GetMenuState(nID, MF_BYCOMMAND) & MF_GRAYED))
                out << "(grayed)";
        }
        out << "\n";
        menu.DestroyMenu();
    }
    // The judgement the menu saw, and that it stays when WIN.INI changes.
    out << "available=" << IsMailAvailable() << "\n";
    // Stored after the first answer on purpose: a second reading would turn a "0" into "1" in the
    // report.
    SetWinIniMapi("1");
    out << "again=" << IsMailAvailable() << "\n";
}

} // namespace

// PATH is set to one of two folders, so whether the mail program is found depends on the case and
// not on the machine. The result is the child's report, compared as one text.
TEST_F(IsolatedTest, SendMailAvailability) {
    const fs::path withProgram = m_env.Root() / "with";
    const fs::path without = m_env.Root() / "without";
    fs::create_directories(withProgram);
    fs::create_directories(without);
    fs::create_symlink(kBin / "xdg_email_stub", withProgram / "xdg-email");
    const std::string strSave = std::to_string(ID_FILE_SAVE);
    const std::string strSend = std::to_string(ID_FILE_SEND_MAIL);
    const std::string strExit = std::to_string(ID_APP_EXIT);
    const std::string strWithSend = "menu=" + strSave + ",0," + strSend + ",0," + strExit +
                                    "\nmenu=" + strSave + ",0," + strSend + "\nmenu=" + strSend + ",0," +
                                    strExit + "\n";
    // Send leaves the menu, and with it a separator that would be left doubled or at an end.
    const std::string strWithoutSend =
        "menu=" + strSave + ",0," + strExit + "\nmenu=" + strSave + "\nmenu=" + strExit + "\n";
    const struct {
        const char* pszName;
        const char* pszWinIni; // null: not stored
        bool bProgram;
        const char* pszLibrary; // null: the real one beside the program
        std::string strWant;
    } cases[] = {
        {"no mail program", nullptr, false, nullptr, strWithoutSend + "available=0\nagain=0\n"},
        {"the desktop's mail program", nullptr, true, nullptr, strWithSend + "available=1\nagain=1\n"},
        // WIN.INI's word holds over the program's presence, and is not read again.
        {"turned off in WIN.INI", "0", true, nullptr, strWithoutSend + "available=0\nagain=0\n"},
        {"no mail library", "1", true, "no-such-library.so", strWithoutSend + "available=0\nagain=0\n"},
        {"turned on in WIN.INI", "1", false, nullptr, strWithSend + "available=1\nagain=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Made before the word is stored, so that a case without one doesn't see the word of the
        // case before.
        CTestEnvironment env; // a registry of the case's own
        if (c.pszWinIni)
            SetWinIniMapi(c.pszWinIni);
        const fs::path out = env.TempDir() / "report";
        std::vector<std::string> vars;
        // Copies the environment without the two variables the cases control. Earlier tests in
        // this process may have left ORVANTA_MAPI_LIBRARY pointing at the recorder, and a second
        // PATH entry would leave it unclear which one the child uses.
        for (char** pp = environ; *pp; ++pp) {
            const std::string strVar = *pp;
            if (strVar.rfind("PATH=", 0) != 0 && strVar.rfind("ORVANTA_MAPI_LIBRARY=", 0) != 0)
                vars.push_back(strVar);
        }
        vars.push_back("PATH=" + (c.bProgram ? withProgram : without).string());
        vars.push_back("ORVANTA_SENDMAIL_CHILD_OUT=" + out.string());
        if (c.pszLibrary)
            vars.push_back("ORVANTA_MAPI_LIBRARY=" + (kBin / c.pszLibrary).string());
        // The pointers lead into the strings of vars, so vars must not grow or change from here
        // until the spawn. The closing null marks the end of the list.
        std::vector<char*> envp;
        for (std::string& strVar : vars)
            envp.push_back(strVar.data());
        envp.push_back(nullptr);
        std::string strFilter = "--gtest_filter=SendMailChild.ReportsAvailabilityAndMenu";
        // argv takes writable char pointers, hence an array and a non-const string instead of
        // literals.
        char szSelf[] = "/proc/self/exe";
        char* argv[] = {szSelf, strFilter.data(), nullptr};
        pid_t pid = 0;
        // A new program image starts with no judgement made, which a plain fork would have
        // inherited.
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        int nStatus = 0;
        // Waits for the child to end before its report is read.
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        // A skipped test also exits with 0, so this alone doesn't show that the child did its
        // work; the comparison of the report does.
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
        EXPECT_EQ(ReadWholeFile(out), c.strWant);
    }
}
