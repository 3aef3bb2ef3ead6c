// The real web program under Xvfb, driven by the keyboard: Ctrl+G saves the page into the incoming folder
// (the copy, its record, one broadcast heard by another process), and File > Send mails it through the
// recording stand-in of the mail library; without a mail program Send is not in the menu at all.
#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WinIni.h"
#include "tests/support/BroadcastListener.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CompoundFileReader.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(ORVANTA_BINARY_DIR) / "bin";
const char* const kWebClassId = "{39347180-5896-11CE-9CD1-0000C03A4A87}";

std::string PageReply(const std::string& strTitle) {
    const std::string strBody =
        "<html><head><title>" + strTitle + "</title></head><body>" + strTitle + "</body></html>";
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(strBody.size()) +
           "\r\n\r\n" + strBody;
}

std::string Literal(const std::string& strText) {
    std::string strPattern;
    for (char ch : strText) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            strPattern += '\\';
        strPattern += ch;
    }
    return strPattern;
}

std::string ArchiveString(const std::string& str) {
    return std::string(1, static_cast<char>(str.size())) + str;
}

bool WaitFor(const std::function<bool()>& pred, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void SetRegistryText(HKEY hRoot, const char* pszKey, const char* pszName, const std::string& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                  static_cast<DWORD>(strValue.size() + 1));
    RegCloseKey(hKey);
}

// The browser on its own display with a page open, a scripted web server and a listener process beside it.
class SaveToAndSendByHandTest : public IsolatedTest {
protected:
    // With bMail, WIN.INI offers mail and the stand-in takes the place of the mail library; without it
    // there is no mail program to be found.
    void StartWeb(bool bMail) {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        ASSERT_TRUE(m_server.Start());
        m_incoming = m_env.Root() / "incoming";
        fs::create_directories(m_incoming);
        SetRegistryText(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\General",
                        "IncomingPath", AfxWindowsPath(m_incoming.string()));
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        setenv("ORVANTA_MAPI_LOG", MailLog().c_str(), 1);
        if (bMail) {
            SetRegistryText(HKEY_LOCAL_MACHINE, ORV_WININI_MAIL_KEY, "MAPI", "1");
            setenv("ORVANTA_MAPI_LIBRARY", (kBin / "libmapi_recorder.so").c_str(), 1);
        } else {
            unsetenv("ORVANTA_MAPI_LIBRARY");
        }
        m_pListener = std::make_unique<CBroadcastListener>(
            m_env.TempDir() / "listener.log",
            std::vector<std::string>{"--record", "BRELMONT_INCOMING_UPDATE"});
        ASSERT_TRUE(m_pListener->Ready());

        // The browser's own $PATH holds no mail program.
        const std::string strPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const fs::path empty = m_env.Root() / "empty-path";
        fs::create_directories(empty);
        setenv("PATH", empty.c_str(), 1);
        m_pWeb = std::make_unique<CChildProcess>(kBin / "web");
        setenv("PATH", strPath.c_str(), 1);
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow(" - web$");
        ASSERT_NE(m_nMain, 0u) << "the browser's window did not show";
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));

        m_server.Queue(PageReply("Tessaly Page"));
        ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
        ASSERT_TRUE(CXdotool::Type(Url()));
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
        // The page's title shows once its TITLE tag has been read.
        ASSERT_NE(CXdotool::WaitForWindow("^Tessaly Page - web$"), 0u) << "the page did not come";
        // The document's title, as the frame shows it before " - web".
        const std::optional<std::string> name = CXdotool::Run({"getwindowname", std::to_string(m_nMain)});
        ASSERT_TRUE(name.has_value());
        m_strTitle = name->substr(0, name->rfind(" - web"));
    }

    fs::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    fs::path MailLog() const { return m_env.Root() / "mapi.log"; }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/page.html";
    }

    std::set<std::string> IncomingFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_incoming))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::vector<std::string> MailCalls() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(MailLog()));
        std::string strLine;
        while (std::getline(in, strLine))
            lines.push_back(strLine);
        return lines;
    }

    CXvfbDisplay m_display;
    CScriptedServer m_server;
    fs::path m_incoming;
    std::unique_ptr<CBroadcastListener> m_pListener;
    std::unique_ptr<CChildProcess> m_pWeb;
    unsigned long m_nMain = 0;
    std::string m_strTitle;
};

} // namespace

TEST_F(SaveToAndSendByHandTest, CtrlGSavesThePageIntoTheIncomingFolder) {
    ASSERT_NO_FATAL_FAILURE(StartWeb(true));
    ASSERT_TRUE(CXdotool::Keys({"ctrl+g"}));
    // The title says where the page is once the save has ended, broadcast and all.
    ASSERT_NE(CXdotool::WaitForWindow("^" + Literal(m_strTitle) + " \\(Tessaly\\) - web$"), 0u)
        << "Save To did not end";

    const std::set<std::string> files = IncomingFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::string strCopy = *files.begin();
    EXPECT_EQ(*files.rbegin(), strCopy + ".Description");
    EXPECT_EQ(ReadWholeFile(m_incoming / (strCopy + ".Description")),
              ArchiveString(kWebClassId) + ArchiveString(Url()) + ArchiveString("127.0.0.1") +
                  ArchiveString(m_strTitle));
    const CCompoundFileContents copy = ReadCompoundFileIndependently(m_incoming / strCopy);
    ASSERT_TRUE(copy.bRead);
    EXPECT_EQ(copy.strRootClassId, kWebClassId);
    ASSERT_EQ(copy.streams.count("Contents"), 1u);
    const std::string strHeader =
        std::string(4, '\0') + ArchiveString(Url()) + ArchiveString("127.0.0.1") + ArchiveString(m_strTitle);
    EXPECT_EQ(copy.streams.at("Contents").substr(0, strHeader.size()), strHeader);

    EXPECT_EQ(m_pListener->Lines(), std::vector<std::string>{"BRELMONT_INCOMING_UPDATE 0 0"});
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(SaveToAndSendByHandTest, FileSendMailsThePage) {
    ASSERT_NO_FATAL_FAILURE(StartWeb(true));
    // "Save Page To &Disk" shares the letter: the first d goes to it, the second to "Sen&d...".
    ASSERT_TRUE(CXdotool::Keys({"alt+f", "d", "d", "Return"}));
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> calls = MailCalls();
        return !calls.empty() && calls.back().rfind("MAPILogoff ", 0) == 0;
    })) << "no send ended: "
        << ReadWholeFile(MailLog());

    const std::vector<std::string> calls = MailCalls();
    ASSERT_EQ(calls.size(), 4u) << ReadWholeFile(MailLog());
    EXPECT_NE(calls[0].find("MAPILogon ui=0x"), std::string::npos) << calls[0];
    EXPECT_EQ(calls[0].find("ui=0x0 "), std::string::npos) << calls[0]; // the main window is the parent
    EXPECT_NE(calls[0].find(" flags=9 "), std::string::npos) << calls[0];
    EXPECT_NE(
        calls[1].find(" flags=9 reserved=0 subject=\"" + m_strTitle + "\" note=\"" + Url() + "\\n\\n\""),
        std::string::npos)
        << calls[1];
    EXPECT_NE(calls[1].find(" files=1"), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find(" name=\"Page.Web\" "), std::string::npos) << calls[2];
    EXPECT_NE(calls[3].find(" flags=2 reserved=0"), std::string::npos) << calls[3];

    const CCompoundFileContents mailed = ReadCompoundFileIndependently(MailLog().string() + ".attach1");
    ASSERT_TRUE(mailed.bRead);
    EXPECT_EQ(mailed.strRootClassId, kWebClassId);
    EXPECT_EQ(mailed.streams.at("Contents"), std::string("\x01\0\0\0", 4) + ArchiveString(Url()) +
                                                 ArchiveString("127.0.0.1") + ArchiveString(m_strTitle));
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
    // The mailed file went with the command.
    const std::string strPrefix = "  file reserved=0 flags=0 position=-1 path=\"";
    ASSERT_EQ(calls[2].rfind(strPrefix, 0), 0u);
    std::string strPath =
        calls[2].substr(strPrefix.size(), calls[2].find('"', strPrefix.size()) - strPrefix.size());
    for (size_t n; (n = strPath.find("\\\\")) != std::string::npos;)
        strPath.replace(n, 2, "\\");
    EXPECT_FALSE(fs::exists(AfxHostPath(strPath.c_str()))) << strPath;
}

TEST_F(SaveToAndSendByHandTest, WithoutAMailProgramSendIsNotInTheMenu) {
    ASSERT_NO_FATAL_FAILURE(StartWeb(false));
    // The letter d now belongs to one item only, which it runs at once.
    ASSERT_TRUE(CXdotool::Keys({"alt+f", "d"}));
    ASSERT_TRUE(WaitFor([&] { return !ReadWholeFile(BoxLog()).empty(); })) << "the letter ran nothing";
    EXPECT_EQ(ReadWholeFile(BoxLog()).rfind("SaveFile\t", 0), 0u) << ReadWholeFile(BoxLog());
    EXPECT_FALSE(fs::exists(MailLog()));
}
