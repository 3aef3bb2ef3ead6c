// The component wizard driven through the real property sheet: Finish renames the new file and writes
// the component, each page refuses what it must, and Cancel deletes the new file.
#include "creator/ComponentCreatorApp.h"
#include "platform/commctrl/PropSheet.h"
#include "platform/kernel/Path.h"
#include "platform/ole/Storage.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the component wizard inside the test process, with a script in place of the user. A test
// registers its types, hands its steps to Script and then starts CComponentCreatorApp; the
// property sheet's idle hook performs one step per call on the page then shown. The hook gathers
// captions and the proposed title in the fixture, and the test compares these, the message boxes
// and the files on disk once the wizard has returned. Script has to be called before the wizard
// starts, since the hook does all the driving.
void SetClassesValue(HKEY hRoot, const std::string& strKey, const char* pszName,
                     const std::string& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, strKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                  static_cast<DWORD>(strValue.size() + 1));
    RegCloseKey(hKey);
}

// The web browser as its registration leaves it.
void InstallWeb() {
    // No server or icon entry is written: an extension and a named class key are enough for the
    // wizard to offer the type.
    const char* pszId = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
    SetClassesValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID", pszId,
                    "BrelmontWeb");
    SetClassesValue(HKEY_CLASSES_ROOT, ".web", nullptr, "BrelmontWeb");
    SetClassesValue(HKEY_CLASSES_ROOT, std::string("CLSID\\") + pszId, nullptr, "Orvanta Web Page");
}

// A file that cannot be opened gives an empty string, just like an empty file, so tests check
// existence separately where the difference matters.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WindowText(HWND hWnd) {
    char szText[512] = "";
    GetWindowText(hWnd, szText, sizeof szText);
    return szText;
}

// One step of a script: acts on the page the sheet shows.
using Step = std::function<void(HWND hSheet, HWND hPage)>;

Step Press(int nButton) {
    return [nButton](HWND hSheet, HWND) {
        // Posted rather than sent, so the press is handled after the hook has returned and the
        // page does not change in the middle of a step.
        PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
    };
}

Step TypeAndPress(const char* pszText, int nButton) {
    // Only the pointer is captured, so the text must outlive the script. The callers pass string
    // literals.
    return [pszText, nButton](HWND hSheet, HWND hPage) {
        // The URL page and the title page both take their text in control 1004, which lets one
        // helper serve both.
        SetDlgItemText(hPage, 1004, pszText);
        PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
    };
}

class ComponentWizardTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_newFile = m_env.Root() / "New Internet Component.Orv";
        // Opening the stream for output is what creates the file; nothing is written, so it is the
        // empty file the wizard expects.
        std::ofstream(m_newFile).flush();
    }
    // The hook captures the fixture's this pointer, so it must be replaced before the fixture is
    // destroyed.
    void TearDown() override { AfxSetPropSheetIdleHook(PROPSHEETIDLEHOOK()); }

    // Runs the app's wizard on the new file with the script; the page captions seen at each step are
    // recorded. A script that runs out cancels the sheet, so no run can wait for a user.
    void Script(std::vector<Step> steps) {
        m_captions.clear();
        // The step counter n lives in the closure and keeps its value from call to call, which is
        // why the lambda is mutable.
        AfxSetPropSheetIdleHook([this, steps, n = size_t(0)](HWND hSheet) mutable -> BOOL {
            // Allows one turn more than there are steps, for the closing Cancel. With two steps, n
            // = 0 and 1 run them, n = 2 posts Cancel and from n = 3 on the hook does nothing.
            if (n >= steps.size() + 1)
                return FALSE;
            HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            // Recorded before the step acts, so each caption names the page the step found. A
            // refused press therefore shows up as the same caption twice.
            m_captions.push_back(WindowText(hPage));
            if (n == 0)
                m_strDefaultTitle.clear();
            // Keeps the first non-empty title found on the title page. It is read before the step
            // types anything, so it is the wizard's own proposal, and later visits do not
            // overwrite it.
            if (hPage && GetDlgItem(hPage, 1004) && WindowText(hPage) == "Select a Title for Component" &&
                m_strDefaultTitle.empty())
                m_strDefaultTitle = WindowText(GetDlgItem(hPage, 1004));
            if (n < steps.size())
                steps[n](hSheet, hPage);
            else
                PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            ++n;
            return TRUE;
        });
    }
    CString NewFilePath() const { return CString(AfxWindowsPath(m_newFile.string())); }

    std::filesystem::path m_newFile;
    std::vector<std::string> m_captions;
    std::string m_strDefaultTitle;
    CMessageBoxRecorder m_boxes;
};

const char* const kTypePage = "Create New Internet Component";
const char* const kUrlPage = "Select URL or Host";
const char* const kTitlePage = "Select a Title for Component";

} // namespace

TEST_F(ComponentWizardTest, FinishRenamesTheNewFileAndWritesTheComponent) {
    InstallWeb();
    CComponentCreatorApp app;
    Script({Press(PSBTN_NEXT), TypeAndPress("http://www.example.com/a|b", PSBTN_NEXT), Press(PSBTN_FINISH)});
    EXPECT_EQ(app.RunWizard(NewFilePath()), 1);
    EXPECT_EQ(m_captions, (std::vector<std::string>{kTypePage, kUrlPage, kTitlePage}));
    // The colon, the slashes and the bar cannot stand in a file name and each becomes one
    // underscore: "://" gives three, "/a|b" gives "_a_b".
    EXPECT_EQ(m_strDefaultTitle, "http___www.example.com_a_b");
    EXPECT_EQ(m_boxes.GetCount(), 0);

    const std::filesystem::path component = m_env.Root() / "http___www.example.com_a_b.web";
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
    ASSERT_TRUE(std::filesystem::exists(component));
    IStorage* pRoot = nullptr;
    ASSERT_EQ(
        StgOpenStorage(component.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRoot),
        S_OK);
    IStream* pStream = nullptr;
    ASSERT_EQ(pRoot->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream), S_OK);
    std::string strContents(256, '\0');
    ULONG cbRead = 0;
    pStream->Read(strContents.data(), static_cast<ULONG>(strContents.size()), &cbRead);
    // Cuts the buffer to the bytes really read, so the comparison below also catches a stream that
    // is too short or, within 256 bytes, too long.
    strContents.resize(cbRead);
    pStream->Release();
    pRoot->Release();
    const std::string strUrl = "http://www.example.com/a|b";
    // A field is one length byte followed by the text without a terminating zero. This URL has 26
    // characters, so a field takes 27 bytes.
    const std::string strField = std::string(1, static_cast<char>(strUrl.size())) + strUrl;
    // The stream is a byte of value 1 and then the same field three times, here 1 + 3 * 27 = 82
    // bytes.
    EXPECT_EQ(strContents, std::string(1, '\1') + strField + strField + strField);
}

TEST_F(ComponentWizardTest, EachPageRefusesWhatItMustAndStays) {
    InstallWeb();
    const std::filesystem::path taken = m_env.Root() / "Taken.web";
    // Typing "Taken" later must collide with this file, because the chosen type's extension is
    // added to the title before the target is checked.
    std::ofstream(taken) << "someone else's";
    CComponentCreatorApp app;
    // Seven steps with four refusals: the empty URL, then the empty title, the title with a
    // question mark and the title already in use. Only the last title finishes the wizard, so the
    // URL page appears twice and the title page four times.
    Script({Press(PSBTN_NEXT), TypeAndPress("", PSBTN_NEXT), TypeAndPress("host.example", PSBTN_NEXT),
            TypeAndPress("", PSBTN_FINISH), TypeAndPress("what?", PSBTN_FINISH),
            TypeAndPress("Taken", PSBTN_FINISH), TypeAndPress("Mine.WEB", PSBTN_FINISH)});
    EXPECT_EQ(app.RunWizard(NewFilePath()), 1);
    EXPECT_EQ(m_captions, (std::vector<std::string>{kTypePage, kUrlPage, kUrlPage, kTitlePage, kTitlePage,
                                                    kTitlePage, kTitlePage}));
    EXPECT_EQ(m_strDefaultTitle, "host.example");
    // The boxes come in the order of the refused steps, so each index below belongs to one of
    // them.
    ASSERT_EQ(m_boxes.GetCount(), 4);
    EXPECT_EQ(m_boxes.GetAt(0).strText, "A URL or host name is required to create the new connection.");
    EXPECT_EQ(m_boxes.GetAt(1).strText, "You must give a valid title for the new component");
    EXPECT_NE(m_boxes.GetAt(2).strText.Find("cannot contain"), -1);
    EXPECT_NE(m_boxes.GetAt(3).strText.Find("Taken.web"), -1);
    EXPECT_EQ(m_boxes.GetAt(3).strCaption, "orv");

    EXPECT_EQ(ReadText(taken), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "what?.web"));
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
    // The title already ends in the extension, in other letter case: no second one.
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "Mine.WEB"));
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "Mine.WEB.web"));
}

TEST_F(ComponentWizardTest, TheSortedListOffersItsFirstEntryAndBackKeepsTheTitle) {
    InstallWeb();
    const char* pszGopherId = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";
    SetClassesValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID", pszGopherId,
                    "BrelmontGopher");
    SetClassesValue(HKEY_CLASSES_ROOT, ".gop", nullptr, "BrelmontGopher");
    SetClassesValue(HKEY_CLASSES_ROOT, std::string("CLSID\\") + pszGopherId, nullptr,
                    "Orvanta Gopher Directory");
    CComponentCreatorApp app;
    // Goes back from the title page and enters another host. The title proposed from "first" is
    // kept, so the file is named first.gop and not after the second host.
    Script({Press(PSBTN_NEXT), TypeAndPress("first", PSBTN_NEXT), Press(PSBTN_BACK),
            TypeAndPress("gopher.example.org", PSBTN_NEXT), Press(PSBTN_FINISH)});
    EXPECT_EQ(app.RunWizard(NewFilePath()), 1);
    EXPECT_EQ(m_captions, (std::vector<std::string>{kTypePage, kUrlPage, kTitlePage, kUrlPage, kTitlePage}));
    // The gopher type sorts first; the title made on the first visit stays.
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "first.gop"));
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(ComponentWizardTest, CancelDeletesTheNewFile) {
    InstallWeb();
    CComponentCreatorApp app;
    std::string strCmdLine = AfxWindowsPath(m_newFile.string());
    // The path contains spaces and is quoted here; the test without installed types passes the
    // same kind of path unquoted, so both forms are covered.
    strCmdLine = "\"" + strCmdLine + "\"";
    // Points into strCmdLine, which therefore has to stay alive and unchanged until InitInstance
    // returns.
    app.m_lpCmdLine = strCmdLine.data();
    Script({Press(PSBTN_NEXT), Press(PSBTN_CANCEL)});
    EXPECT_FALSE(app.InitInstance());
    // The script's own Cancel closes the sheet, so the extra Cancel turn never comes and no third
    // caption is recorded.
    EXPECT_EQ(m_captions, (std::vector<std::string>{kTypePage, kUrlPage}));
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(ComponentWizardTest, WithoutInstalledTypesTheFirstPageStays) {
    CComponentCreatorApp app;
    std::string strCmdLine = AfxWindowsPath(m_newFile.string());
    app.m_lpCmdLine = strCmdLine.data();
    Script({Press(PSBTN_NEXT)});
    EXPECT_FALSE(app.InitInstance());
    // The second caption comes from the closing Cancel turn: Next was refused, the script has run
    // out, and the sheet still shows the first page. That Cancel is also what deletes the new
    // file.
    EXPECT_EQ(m_captions, (std::vector<std::string>{kTypePage, kTypePage}));
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetAt(0).strText, "No internet component types are installed.");
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
}
