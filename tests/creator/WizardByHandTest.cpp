// The real orv program in a real window: a person makes a component file through the wizard with the
// mouse, or with the keyboard, and the file on disk holds what was entered.
#include "platform/ole/Storage.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

const std::filesystem::path g_orvProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "orv";

void SetValue(HKEY hRoot, const std::string& strKey, const char* pszName, const std::string& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, strKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                  static_cast<DWORD>(strValue.size() + 1));
    RegCloseKey(hKey);
}

// A suite program as its registration leaves it, for the wizard's list of types.
void InstallType(const char* pszClassId, const char* pszProgId, const char* pszExtension,
                 const char* pszName) {
    SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID", pszClassId, pszProgId);
    SetValue(HKEY_CLASSES_ROOT, pszExtension, nullptr, pszProgId);
    SetValue(HKEY_CLASSES_ROOT, std::string("CLSID\\") + pszClassId, nullptr, pszName);
}

// The "Contents" stream of a component file, or "<unreadable>".
std::string ReadContents(const std::filesystem::path& file) {
    IStorage* pRoot = nullptr;
    if (StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRoot) != S_OK)
        return "<unreadable>";
    IStream* pStream = nullptr;
    std::string strContents(1024, '\0');
    ULONG cbRead = 0;
    if (pRoot->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) == S_OK) {
        pStream->Read(strContents.data(), static_cast<ULONG>(strContents.size()), &cbRead);
        pStream->Release();
    }
    pRoot->Release();
    strContents.resize(cbRead);
    return cbRead ? strContents : "<unreadable>";
}

// Where the wizard's parts are, from its window: the sheet lays out a page of 276 x 140 dialog units at a
// margin of 7 pixels, with its 75 x 23 buttons 7 pixels below, so the window's size gives the units.
class CWizardLayout {
public:
    explicit CWizardLayout(const CScreenRect& window) : m_window(window) {}
    // The screen point of a page point in dialog units.
    std::pair<int, int> Page(int xUnits, int yUnits) const {
        const double cxUnit = (m_window.cx - 14) / 276.0;
        const double cyUnit = (m_window.cy - 44) / 140.0;
        return {m_window.x + 7 + static_cast<int>(xUnits * cxUnit),
                m_window.y + 7 + static_cast<int>(yUnits * cyUnit)};
    }
    // The middle of the Next button, where Finish stands on the last page.
    std::pair<int, int> NextButton() const {
        return {m_window.x + m_window.cx - 126, m_window.y + m_window.cy - 19};
    }

private:
    CScreenRect m_window;
};

bool ClickAt(const std::pair<int, int>& point) {
    return CXdotool::Click(point.first, point.second);
}

const char* const kTypePage = "^Create New Internet Component$";
const char* const kUrlPage = "^Select URL or Host$";
const char* const kTitlePage = "^Select a Title for Component$";

// How the person goes through the three pages.
enum class Hand { mouse, keyboard };

struct WizardCase {
    const char* pszName;
    Hand hand;
    const char* pszUrl;
    const char* pszTitle;   // typed over the proposed title; null keeps it
    const char* pszCreated; // the component file that results
};

void PrintTo(const WizardCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class WizardByHandTest : public IsolatedTest, public ::testing::WithParamInterface<WizardCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
        // Two types, so the person has a choice: the gopher type sorts first, the web page is picked.
        InstallType("{974D3FDC-C450-4214-A6C6-83BA982C4449}", "BrelmontGopher", ".gop",
                    "Orvanta Gopher Directory");
        InstallType("{39347180-5896-11CE-9CD1-0000C03A4A87}", "BrelmontWeb", ".web", "Orvanta Web Page");
        m_newFile = m_env.Root() / "New Internet Component.Orv";
        std::ofstream(m_newFile).flush();
    }

    CXvfbDisplay m_display;
    std::filesystem::path m_newFile;
};

} // namespace

TEST_P(WizardByHandTest, MakesTheComponentFile) {
    const WizardCase& c = GetParam();
    CChildProcess orv(g_orvProgram, {m_newFile.string()});
    ASSERT_TRUE(orv.Started());
    const unsigned long nSheet = CXdotool::WaitForWindow(kTypePage);
    ASSERT_NE(nSheet, 0u) << "the wizard did not show";
    const std::optional<CScreenRect> window = CXdotool::Geometry(nSheet);
    ASSERT_TRUE(window.has_value());
    const CWizardLayout layout(*window);

    if (c.hand == Hand::mouse) {
        // The type list opens on a click and takes a click on its second entry.
        ASSERT_TRUE(ClickAt(layout.Page(184, 45)));
        ASSERT_TRUE(CXdotool::WaitForFocus(nSheet));
        const unsigned long nList = CXdotool::WaitForWindow("^orv$", CXdotool::By::windowClass, nSheet);
        ASSERT_NE(nList, 0u) << "the type list did not open";
        const std::optional<CScreenRect> list = CXdotool::Geometry(nList);
        ASSERT_TRUE(list.has_value());
        ASSERT_TRUE(CXdotool::Click(list->x + list->cx / 2, list->y + list->cy * 3 / 4));
        ASSERT_TRUE(CXdotool::WaitForNoWindow("^orv$", CXdotool::By::windowClass, nSheet));
        ASSERT_TRUE(ClickAt(layout.NextButton()));
        ASSERT_NE(CXdotool::WaitForWindow(kUrlPage), 0u);
        ASSERT_TRUE(ClickAt(layout.Page(184, 47)));
        ASSERT_TRUE(CXdotool::Type(c.pszUrl));
        ASSERT_TRUE(ClickAt(layout.NextButton()));
        ASSERT_NE(CXdotool::WaitForWindow(kTitlePage), 0u);
        if (c.pszTitle) {
            ASSERT_TRUE(ClickAt(layout.Page(184, 47)));
            ASSERT_TRUE(CXdotool::Keys({"ctrl+a"}));
            ASSERT_TRUE(CXdotool::Type(c.pszTitle));
        }
        ASSERT_TRUE(ClickAt(layout.NextButton()));
    } else {
        // One click on the picture gives the window the keyboard; the type list has it.
        ASSERT_TRUE(ClickAt(layout.Page(40, 70)));
        ASSERT_TRUE(CXdotool::WaitForFocus(nSheet));
        ASSERT_TRUE(CXdotool::Keys({"Down", "alt+n"}));
        ASSERT_NE(CXdotool::WaitForWindow(kUrlPage), 0u);
        ASSERT_TRUE(CXdotool::Type(c.pszUrl));
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
        ASSERT_NE(CXdotool::WaitForWindow(kTitlePage), 0u);
        if (c.pszTitle) {
            ASSERT_TRUE(CXdotool::Type(c.pszTitle)); // the proposed title is selected: typing replaces it
        }
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
    }

    int nStatus = 0;
    ASSERT_TRUE(orv.WaitForExit(std::chrono::seconds(30), nStatus)) << "the wizard did not finish";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
    EXPECT_FALSE(std::filesystem::exists(m_newFile));
    const std::filesystem::path created = m_env.Root() / c.pszCreated;
    ASSERT_TRUE(std::filesystem::exists(created)) << c.pszCreated;
    const std::string strUrl = c.pszUrl;
    const std::string strField = std::string(1, static_cast<char>(strUrl.size())) + strUrl;
    EXPECT_EQ(ReadContents(created), std::string(1, '\1') + strField + strField + strField);
}

INSTANTIATE_TEST_SUITE_P(
    Hands, WizardByHandTest,
    ::testing::Values(
        WizardCase{"Mouse", Hand::mouse, "http://www.example.com/a", nullptr, "http___www.example.com_a.web"},
        WizardCase{"MouseTypedTitle", Hand::mouse, "gopher.example.org", "Clicked", "Clicked.web"},
        WizardCase{"Keyboard", Hand::keyboard, "http://host.example/x", "Keyed", "Keyed.web"},
        WizardCase{"KeyboardProposedTitle", Hand::keyboard, "host.example", nullptr, "host.example.web"}),
    [](const ::testing::TestParamInfo<WizardCase>& info) { return std::string(info.param.pszName); });
