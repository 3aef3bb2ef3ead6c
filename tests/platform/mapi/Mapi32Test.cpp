// The mail library MAPI32 as the programs load it: sessions, the hand-off to a stand-in xdg-email (its
// arguments, the copies of the attachments that outlive the caller's files), each failure's result;
// finding and loading it by name, the test's stand-in in its place, and WIN.INI's "Mail" section.
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/mapi/Mapi.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WinIni.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(ORVANTA_BINARY_DIR) / "bin";

// Keeps empty lines inside the text but adds none for the final line break: "a\n\n" gives "a" and
// "", and "a\n" gives just "a".
std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> lines;
    std::istringstream in(strText);
    std::string strLine;
    while (std::getline(in, strLine))
        lines.push_back(strLine);
    return lines;
}

// A folder on $PATH that holds only the stand-in xdg-email.
class MailLibraryTest : public IsolatedTest {
protected:
    // Sets the environment first and loads the library last. $PATH is replaced, not extended, so
    // that an xdg-email installed on the machine can never be started by a test.
    void SetUp() override {
        // A std::string must not be built from null, so an unset PATH is saved as empty text.
        m_strSavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        m_pathFolder = m_env.Root() / "path";
        fs::create_directories(m_pathFolder);
        fs::create_symlink(kBin / "xdg_email_stub", m_pathFolder / "xdg-email");
        setenv("PATH", m_pathFolder.c_str(), 1);
        m_log = m_env.TempDir() / "xdg-email.log";
        setenv("ORVANTA_XDG_EMAIL_LOG", m_log.c_str(), 1);
        unsetenv("ORVANTA_XDG_EMAIL_STATUS");
        // A value left in this variable would make LoadLibrary open another library in place of
        // the one under test.
        unsetenv("ORVANTA_MAPI_LIBRARY");

        m_hMail = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(m_hMail, nullptr);
        m_pfnLogon = reinterpret_cast<LPMAPILOGON>(GetProcAddress(m_hMail, "MAPILogon"));
        m_pfnLogoff = reinterpret_cast<LPMAPILOGOFF>(GetProcAddress(m_hMail, "MAPILogoff"));
        m_pfnSend = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(m_hMail, "MAPISendMail"));
        m_pfnFree = reinterpret_cast<LPMAPIFREEBUFFER>(GetProcAddress(m_hMail, "MAPIFreeBuffer"));
        // The tests call through these pointers without looking at them. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(m_pfnLogon && m_pfnLogoff && m_pfnSend && m_pfnFree);
    }
    void TearDown() override {
        setenv("PATH", m_strSavedPath.c_str(), 1);
        FreeLibrary(m_hMail);
    }

    // A file to attach, with its Windows-form path.
    std::string Attachment(const std::string& strName, const std::string& strBytes) {
        const fs::path file = m_env.TempDir() / strName;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the library can read it.
        std::ofstream(file, std::ios::binary) << strBytes;
        return AfxWindowsPath(file.string());
    }

    // The folders of copies the library keeps.
    std::vector<fs::path> CopyFolders() const {
        std::vector<fs::path> folders;
        // Before the first copy is kept the folder may not exist. With an error code the iterator
        // is then simply at its end, and the result is empty instead of an exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_env.Home() / ".cache/orvanta/mail", ec))
            folders.push_back(entry.path());
        return folders;
    }

    std::string m_strSavedPath;
    fs::path m_pathFolder;
    fs::path m_log;
    // The function pointers below point into this library and are valid only until TearDown frees
    // it.
    HMODULE m_hMail = nullptr;
    LPMAPILOGON m_pfnLogon = nullptr;
    LPMAPILOGOFF m_pfnLogoff = nullptr;
    LPMAPISENDMAIL m_pfnSend = nullptr;
    LPMAPIFREEBUFFER m_pfnFree = nullptr;
};

} // namespace

// Follows two sessions at once: closing the first must end that one alone, so the second is still
// usable for the later calls and logs off normally at the end.
TEST_F(MailLibraryTest, SessionsLogOnAndOffOnce) {
    LHANDLE hFirst = 0, hSecond = 0;
    EXPECT_EQ(m_pfnLogon(0, nullptr, nullptr, MAPI_LOGON_UI | MAPI_DIALOG, 0, &hFirst), SUCCESS_SUCCESS);
    EXPECT_EQ(m_pfnLogon(0, nullptr, nullptr, 0, 0, &hSecond), SUCCESS_SUCCESS);
    // 0 must not be handed out as a handle, since callers pass 0 to send without a session.
    EXPECT_NE(hFirst, 0u);
    EXPECT_NE(hFirst, hSecond);
    EXPECT_EQ(m_pfnLogoff(hFirst, 0, MAPI_LOGOFF_UI, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(m_pfnLogoff(hFirst, 0, MAPI_LOGOFF_UI, 0), static_cast<ULONG>(MAPI_E_INVALID_SESSION));

    MapiMessage message{};
    // The two refusals are told apart by changing one thing at a time: here the message is there
    // and the session is closed, next the session is open and the message is null.
    EXPECT_EQ(m_pfnSend(hFirst, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(m_pfnSend(hSecond, 0, nullptr, MAPI_DIALOG, 0), static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
    EXPECT_FALSE(fs::exists(m_log)); // nothing reached the mail program
    EXPECT_EQ(m_pfnFree(nullptr), SUCCESS_SUCCESS);
    EXPECT_EQ(m_pfnLogoff(hSecond, 0, 0, 0), SUCCESS_SUCCESS);
}

TEST_F(MailLibraryTest, ASendHandsTheMessageAndCopiesToTheMailProgram) {
    // The length is explicit because the bytes contain a NUL: 4 + 11 + 1 + 6 = 22. Built from the
    // pointer alone, the string would end after 15 bytes and a copy cut at the NUL would go
    // unnoticed.
    const std::string strBytes("\xd0\xcf\x11\xe0 reference \0 bytes", 22);
    const std::string strPath = Attachment("afx1A2B.tmp", strBytes);
    // A position of -1 says that the attachment has no place within the note text. The structure
    // only borrows strPath's characters, so that string has to outlive the send.
    MapiFileDesc file{
        0,      0, static_cast<ULONG>(-1), const_cast<LPSTR>(strPath.c_str()), const_cast<LPSTR>("Page.Web"),
        nullptr};
    char szSubject[] = "Brelmont Home";
    char szNote[] = "http://www.brelmont.example/\n\n";
    MapiMessage message{};
    message.lpszSubject = szSubject;
    message.lpszNoteText = szNote;
    message.nFileCount = 1;
    message.lpFiles = &file;
    LHANDLE hSession = 0;
    ASSERT_EQ(m_pfnLogon(0, nullptr, nullptr, MAPI_LOGON_UI | MAPI_DIALOG, 0, &hSession), SUCCESS_SUCCESS);
    ASSERT_EQ(m_pfnSend(hSession, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0), SUCCESS_SUCCESS);
    // The caller deletes its file as soon as the send returns; the mail program reads the copy later.
    fs::remove(AfxHostPath(strPath.c_str()));

    const std::vector<fs::path> folders = CopyFolders();
    ASSERT_EQ(folders.size(), 1u);
    // The copy bears the display name, not the name of the temporary file it was made from.
    const fs::path copy = folders[0] / "Page.Web";
    EXPECT_EQ(ReadWholeFile(copy), strBytes);
    // The log has one argument per line, so the note's two line breaks show up as two empty lines
    // after the address. Its last line is the stub's own reading of the attachment: the path and
    // the size, here 22.
    EXPECT_EQ(SplitLines(ReadWholeFile(m_log)),
              (std::vector<std::string>{"--utf8", "--subject", "Brelmont Home", "--body",
                                        "http://www.brelmont.example/", "", "", "--attach", copy.string(),
                                        copy.string() + " " + std::to_string(strBytes.size())}));
    m_pfnLogoff(hSession, 0, MAPI_LOGOFF_UI, 0);
}

// Runs each case through one send without a session. A refused message must leave neither a log
// nor copies; an accepted one is compared argument by argument, and then its copies are examined.
TEST_F(MailLibraryTest, ArgumentsTable) {
    const std::string strA = Attachment("a.tmp", "first");
    const std::string strB = Attachment("b.tmp", "second");
    struct CCase {
        const char* pszName;
        const char* pszSubject;
        const char* pszNote;
        std::vector<MapiRecipDesc> recips;
        // With a null display name the copy takes the file name of the path, as "b.tmp" does in
        // the last attachment below.
        std::vector<std::pair<std::string, const char*>> files; // path, display name
        ULONG nResult;
        std::vector<std::string> want; // after "--utf8"; "<copy n>" stands for the nth copy's path
    };
    auto recip = [](ULONG nClass, const char* pszName, const char* pszAddress) {
        return MapiRecipDesc{0, nClass, const_cast<LPSTR>(pszName), const_cast<LPSTR>(pszAddress),
                             0, nullptr};
    };
    // A null or empty text produces no option at all. Cc and Bcc come before the subject, and To
    // recipients go last as bare arguments, in message order. Text that is already UTF-8 passes
    // unchanged, while other bytes are converted from Windows-1252: e9 becomes c3 a9.
    const CCase cases[] = {
        {"nothing but the composer", nullptr, "", {}, {}, SUCCESS_SUCCESS, {}},
        {"Windows-1252 texts become UTF-8",
         "caf\xe9 \x93quoted\x94",
         "na\xefve",
         {},
         {},
         SUCCESS_SUCCESS,
         {"--subject", "caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d", "--body", "na\xc3\xafve"}},
        {"UTF-8 stays", "\xe2\x82\xac 5", nullptr, {}, {}, SUCCESS_SUCCESS, {"--subject", "\xe2\x82\xac 5"}},
        {"recipients by class",
         "S",
         nullptr,
         {recip(MAPI_TO, "Ann", "SMTP:ann@example.com"), recip(MAPI_CC, "Bob", "bob@example.com"),
          recip(MAPI_BCC, "cy@example.com", ""), recip(MAPI_TO, "Dee", "dee@example.com")},
         {},
         SUCCESS_SUCCESS,
         {"--cc", "bob@example.com", "--bcc", "cy@example.com", "--subject", "S", "ann@example.com",
          "dee@example.com"}},
        {"an address that would be read as an option",
         "S",
         nullptr,
         {recip(MAPI_TO, "x", "--attach=/etc/passwd")},
         {},
         MAPI_E_UNKNOWN_RECIPIENT,
         {}},
        {"a recipient without name or address",
         "S",
         nullptr,
         {recip(MAPI_TO, "", "")},
         {},
         MAPI_E_UNKNOWN_RECIPIENT,
         {}},
        {"a class that does not exist",
         "S",
         nullptr,
         {recip(7, "Ann", "ann@example.com")},
         {},
         MAPI_E_BAD_RECIPTYPE,
         {}},
        {"two attachments of one name, one named with folders",
         nullptr,
         nullptr,
         {},
         {{strA, "Page.Web"}, {strB, "Page.Web"}, {strA, "..\\..\\evil/../x.txt"}, {strB, nullptr}},
         SUCCESS_SUCCESS,
         {"--attach", "<copy 0>", "--attach", "<copy 1>", "--attach", "<copy 2>", "--attach", "<copy 3>"}},
        {"an attachment that is not there",
         nullptr,
         nullptr,
         {},
         {{"Z:\\no\\such\\file", "x"}},
         MAPI_E_ATTACHMENT_NOT_FOUND,
         {}},
        {"an attachment on a drive that does not exist",
         nullptr,
         nullptr,
         {},
         {{"C:\\x.txt", "x"}},
         MAPI_E_ATTACHMENT_NOT_FOUND,
         {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The log and the copies of the case before have to go, or a refused send would seem to
        // have reached the mail program and the copies could not be told apart.
        fs::remove(m_log);
        std::error_code ec;
        fs::remove_all(m_env.Home() / ".cache", ec);
        // The message wants pointers to non-const recipients, while the table is const, so each
        // case works on its own copy.
        std::vector<MapiRecipDesc> recips = c.recips;
        std::vector<MapiFileDesc> files;
        // Bound by reference on purpose: the descriptors keep pointers into these strings, which
        // must still be there when the send runs. A copy made per turn of the loop would be gone
        // by then.
        for (const auto& [strPath, pszName] : c.files)
            files.push_back({0, 0, static_cast<ULONG>(-1), const_cast<LPSTR>(strPath.c_str()),
                             const_cast<LPSTR>(pszName), nullptr});
        MapiMessage message{};
        message.lpszSubject = const_cast<LPSTR>(c.pszSubject);
        message.lpszNoteText = const_cast<LPSTR>(c.pszNote);
        message.nRecipCount = static_cast<ULONG>(recips.size());
        message.lpRecips = recips.empty() ? nullptr : recips.data();
        message.nFileCount = static_cast<ULONG>(files.size());
        message.lpFiles = files.empty() ? nullptr : files.data();
        EXPECT_EQ(m_pfnSend(0, 0, &message, MAPI_DIALOG, 0), c.nResult);
        if (c.nResult != SUCCESS_SUCCESS) {
            EXPECT_FALSE(fs::exists(m_log));
            EXPECT_TRUE(CopyFolders().empty()); // nothing kept of a message that went nowhere
            continue;
        }
        std::vector<std::string> lines = SplitLines(ReadWholeFile(m_log));
        // Also protects the next steps: with no lines, lines[0] would not exist and lines.size() -
        // 1 would wrap to a huge number.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "--utf8");
        // Takes no more arguments than the case wants, because the log goes on with lines about
        // the attachments. The min keeps the range inside a log that is too short, which then
        // fails the comparison.
        std::vector<std::string> args(lines.begin() + 1,
                                      lines.begin() + 1 + std::min(lines.size() - 1, c.want.size()));
        std::vector<std::string> want = c.want;
        std::vector<std::string> copies;
        for (size_t i = 0; i < want.size() && i < args.size(); ++i)
            if (want[i].rfind("<copy ", 0) == 0) {
                // The folder of a copy is not known beforehand, so the real path replaces the
                // placeholder. The comparison then still checks the order and number of the
                // options, and the path itself is examined below.
                want[i] = args[i];
                copies.push_back(args[i]);
            }
        EXPECT_EQ(args, want);
        // Each copy in the library's folder, each of its own, with its file's bytes and a name that stays
        // inside.
        std::set<std::string> distinct(copies.begin(), copies.end());
        EXPECT_EQ(distinct.size(), copies.size());
        const std::string strCache = (m_env.Home() / ".cache/orvanta/mail").string() + "/";
        for (size_t i = 0; i < copies.size(); ++i) {
            // rfind with position 0 looks only at the start, so 0 means that the path begins with
            // the cache folder. The slash at the end of strCache rules out a sibling folder such
            // as "mail2".
            EXPECT_EQ(copies[i].rfind(strCache, 0), 0u) << copies[i];
            EXPECT_EQ(copies[i].find(".."), std::string::npos) << copies[i];
            // The case lists strA and strB in turn, so copies 0 and 2 hold "first" and copies 1
            // and 3 hold "second".
            EXPECT_EQ(ReadWholeFile(copies[i]), i % 2 == 0 ? "first" : "second") << copies[i];
        }
        if (!copies.empty()) {
            EXPECT_EQ(fs::path(copies[0]).filename(), "Page.Web");
            // Both kinds of slash separate folders in a display name: "..\\..\\evil/../x.txt" is
            // reduced to its last part.
            EXPECT_EQ(fs::path(copies[2]).filename(), "x.txt");
            EXPECT_EQ(fs::path(copies[3]).filename(), "b.tmp");
        }
    }
}

TEST_F(MailLibraryTest, AMailProgramThatFailsOrIsMissingFailsTheSend) {
    const std::string strPath = Attachment("a.tmp", "bytes");
    MapiFileDesc file{
        0,      0, static_cast<ULONG>(-1), const_cast<LPSTR>(strPath.c_str()), const_cast<LPSTR>("a.tmp"),
        nullptr};
    MapiMessage message{};
    message.nFileCount = 1;
    message.lpFiles = &file;
    // xdg-email's own failures: no mail program set up (3), and the like.
    for (const char* pszStatus : {"1", "3", "4"}) {
        // Makes the stub end with this status. Whatever the number, the caller sees the same
        // MAPI_E_FAILURE, and the copy made for the send is removed again.
        setenv("ORVANTA_XDG_EMAIL_STATUS", pszStatus, 1);
        EXPECT_EQ(m_pfnSend(0, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(MAPI_E_FAILURE)) << pszStatus;
        EXPECT_TRUE(CopyFolders().empty()) << pszStatus;
    }
    // Removes only the link, not the stub itself. As $PATH holds nothing else, there is now no
    // program to start; the status is cleared too, so that its absence is the only cause of the
    // failure.
    fs::remove(m_pathFolder / "xdg-email");
    unsetenv("ORVANTA_XDG_EMAIL_STATUS");
    EXPECT_EQ(m_pfnSend(0, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_TRUE(CopyFolders().empty());
}

TEST_F(MailLibraryTest, CopiesOlderThanAWeekAreDropped) {
    const fs::path old = m_env.Home() / ".cache/orvanta/mail/send-old";
    const fs::path recent = m_env.Home() / ".cache/orvanta/mail/send-recent";
    fs::create_directories(old);
    fs::create_directories(recent);
    // Written before the times are set: creating a file inside a folder renews the folder's own
    // modification time and would make it look new.
    std::ofstream(old / "Page.Web") << "x";
    // Eight and six days lie on either side of the week, so one folder must go and the other must
    // stay.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 8));
    fs::last_write_time(recent, fs::file_time_type::clock::now() - std::chrono::hours(24 * 6));
    const std::string strPath = Attachment("a.tmp", "bytes");
    MapiFileDesc file{0, 0, static_cast<ULONG>(-1), const_cast<LPSTR>(strPath.c_str()), nullptr, nullptr};
    MapiMessage message{};
    message.nFileCount = 1;
    message.lpFiles = &file;
    ASSERT_EQ(m_pfnSend(0, 0, &message, MAPI_DIALOG, 0), SUCCESS_SUCCESS);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(recent));
    // The recent folder and the one that this send has just made.
    EXPECT_EQ(CopyFolders().size(), 2u);
}

TEST_F(IsolatedTest, TheMailLibraryIsFoundAndLoadedByNameOrReplaced) {
    char szPath[MAX_PATH] = "";
    // By default the library beside the program.
    ASSERT_GT(SearchPath(nullptr, "MAPI32.DLL", nullptr, MAX_PATH, szPath, nullptr), 0u);
    EXPECT_EQ(AfxHostPath(szPath), (kBin / "libMAPI32.so").string());
    // With a buffer of 4 the result is the size needed. The Windows form is two characters longer
    // for the drive, and the terminator counts too: "/b/libMAPI32.so" has 15 characters and would
    // need 18.
    EXPECT_EQ(SearchPath(nullptr, "MAPI32.DLL", nullptr, 4, szPath, nullptr),
              (kBin / "libMAPI32.so").string().size() + 3);
    HMODULE hReal = LoadLibrary("mapi32.dll");
    ASSERT_NE(hReal, nullptr);
    EXPECT_NE(GetProcAddress(hReal, "MAPISendMail"), nullptr);
    EXPECT_EQ(GetProcAddress(hReal, "MAPIAddress"), nullptr); // only what the programs call
    FreeLibrary(hReal);

    // A test's stand-in in its place, and one that is not there.
    const std::string strStandIn = (kBin / "libmapi_recorder.so").string();
    // The variable takes effect although the real library was already found and loaded in this
    // process, so the choice is made anew at each search.
    setenv("ORVANTA_MAPI_LIBRARY", strStandIn.c_str(), 1);
    ASSERT_GT(SearchPath(nullptr, "MAPI32.DLL", nullptr, MAX_PATH, szPath, nullptr), 0u);
    EXPECT_EQ(AfxHostPath(szPath), strStandIn);
    HMODULE hStandIn = LoadLibrary("MAPI32.DLL");
    ASSERT_NE(hStandIn, nullptr);
    EXPECT_NE(GetProcAddress(hStandIn, "MAPIAddress"), nullptr);
    FreeLibrary(hStandIn);
    // A replacement that does not exist is an error: neither call falls back to the library beside
    // the program.
    setenv("ORVANTA_MAPI_LIBRARY", (m_env.Root() / "missing.so").c_str(), 1);
    EXPECT_EQ(SearchPath(nullptr, "MAPI32.DLL", nullptr, MAX_PATH, szPath, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(LoadLibrary("MAPI32.DLL"), nullptr);
    unsetenv("ORVANTA_MAPI_LIBRARY");

    // Other files: on the folders given, or on $PATH, with the extension added to a bare name.
    const fs::path folder = m_env.Root() / "bin";
    fs::create_directories(folder);
    std::ofstream(folder / "tool.exe") << "x";
    const std::string strFolder = AfxWindowsPath(folder.string());
    // Folders are separated by semicolons and tried in order. One that does not exist is passed
    // over, and the search goes on to the next.
    ASSERT_GT(SearchPath(("Z:\\nowhere;" + strFolder).c_str(), "tool", ".exe", MAX_PATH, szPath, nullptr),
              0u);
    EXPECT_EQ(std::string(szPath), strFolder + "\\tool.exe");
    EXPECT_EQ(SearchPath(strFolder.c_str(), "other.exe", nullptr, MAX_PATH, szPath, nullptr), 0u);
}

TEST_F(IsolatedTest, WinIniMailSectionTable) {
    // This fixture is the plain IsolatedTest, so the test itself saves $PATH and puts it back at
    // the end.
    const std::string strSavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path withProgram = m_env.Root() / "with";
    const fs::path without = m_env.Root() / "without";
    fs::create_directories(withProgram);
    fs::create_directories(without);
    fs::create_symlink(fs::path(ORVANTA_BINARY_DIR) / "bin/xdg_email_stub", withProgram / "xdg-email");
    // The cases share one registry value, so each call replaces or deletes what the previous one
    // left. The lambda returns nothing because ASSERT_EQ needs a void function to leave.
    auto setMapi = [](const char* pszValue, DWORD dwType) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, ORV_WININI_MAIL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        if (!pszValue)
            RegDeleteValue(hKey, "MAPI");
        else if (dwType == REG_DWORD) {
            const DWORD dwValue = static_cast<DWORD>(std::atoi(pszValue));
            RegSetValueEx(hKey, "MAPI", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), 4);
        } else {
            // The size of a REG_SZ value includes its terminator: "12abc" is stored as 6 bytes.
            RegSetValueEx(hKey, "MAPI", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                          static_cast<DWORD>(std::strlen(pszValue) + 1));
        }
        RegCloseKey(hKey);
    };
    const struct {
        const char* pszValue; // null: not stored
        DWORD dwType;
        bool bProgram;
        // A stored value wins whether or not the program is there, and text counts by its leading
        // digits: "12abc" is 12, "abc" is 0. With nothing stored, xdg-email on $PATH gives 1, and
        // otherwise the caller's default of 7 comes back.
        UINT nWant;
    } cases[] = {
        {nullptr, REG_SZ, false, 7}, {nullptr, REG_SZ, true, 1},   {"0", REG_SZ, true, 0},
        {"1", REG_SZ, false, 1},     {"12abc", REG_SZ, false, 12}, {"abc", REG_SZ, false, 0},
        {"1", REG_DWORD, false, 1},  {"0", REG_DWORD, true, 0},
    };
    for (const auto& c : cases) {
        setMapi(c.pszValue, c.dwType);
        setenv("PATH", (c.bProgram ? withProgram : without).c_str(), 1);
        EXPECT_EQ(GetProfileInt("Mail", "MAPI", 7), c.nWant)
            << (c.pszValue ? c.pszValue : "none") << " " << c.bProgram;
        // The section name is matched without regard to case.
        EXPECT_EQ(GetProfileInt("MAIL", "MAPI", 7), c.nWant);
    }
    // Other sections and values of the section keep the caller's default.
    EXPECT_EQ(GetProfileInt("Mail", "CMC", 5), 5u);
    // The last case left a stored 0 and the mail program on $PATH, so a 5 here can only be the
    // caller's default.
    EXPECT_EQ(GetProfileInt("Windows", "MAPI", 5), 5u);
    setenv("PATH", strSavedPath.c_str(), 1);
}
