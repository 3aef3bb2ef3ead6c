// The browser's dialogs in the real program, driven as a person does: a URL typed into the New Page
// dialog is fetched; the proxy set on the Options sheet's Network page is on disk and carries the next
// retrieval; a wrong port is refused and nothing is written; the Transfers page, reached by the
// keyboard alone, writes the suite's transfer settings.
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

const char kSettingsKey[] = "Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\Settings";
const char kGeneralKey[] = "Software\\Brelmont\\Orvanta\\CurrentVersion\\General";

// A value of a key (the browser's "Settings" section unless named) as the registry on disk holds it;
// nullopt when missing.
std::optional<std::string> StoredSetting(const char* pszName, const char* pszKey = kSettingsKey) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD dwType = 0;
    BYTE data[512] = {};
    DWORD cbData = sizeof data;
    const LONG nResult = RegQueryValueEx(hKey, pszName, nullptr, &dwType, data, &cbData);
    RegCloseKey(hKey);
    if (nResult != ERROR_SUCCESS)
        return std::nullopt;
    if (dwType == REG_DWORD) {
        DWORD dwValue = 0;
        std::memcpy(&dwValue, data, sizeof dwValue);
        return std::to_string(dwValue);
    }
    return std::string(reinterpret_cast<const char*>(data));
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

// Where a page's parts are on the Options sheet: the Network page of 340 x 196 dialog units sit at a margin of 7
// pixels below the tabs, with the buttons below them, so the window's size gives the units.
class CSheetLayout {
public:
    CSheetLayout(const CScreenRect& window, int nTabsHeight) : m_window(window), m_nTabs(nTabsHeight) {}
    // The Network tab, the second: the first, "Appearance", is about 100 pixels wide.
    std::pair<int, int> NetworkTab() const { return {m_window.x + 140, m_window.y + 20}; }
    std::pair<int, int> Page(int xUnits, int yUnits) const {
        const double cxUnit = (m_window.cx - 14) / 340.0;
        const double cyUnit = (m_window.cy - m_nTabs - 7 - 37) / 196.0;
        return {m_window.x + 7 + static_cast<int>(xUnits * cxUnit),
                m_window.y + m_nTabs + 7 + static_cast<int>(yUnits * cyUnit)};
    }

private:
    CScreenRect m_window;
    int m_nTabs;
};

class WebDialogsByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        m_pWeb = std::make_unique<CChildProcess>(g_webProgram);
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow(" - web$");
        ASSERT_NE(m_nMain, 0u) << "the browser's window did not show";
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        m_main = *main;
        FocusMain();
    }
    void FocusMain() {
        ASSERT_TRUE(CXdotool::Click(m_main.x + m_main.cx / 2, m_main.y + m_main.cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }
    // Opens a window by keys and gives it the keyboard with a click on an empty spot at its bottom left.
    unsigned long OpenByKeys(const std::vector<std::string>& keys, const std::string& strTitle) {
        EXPECT_TRUE(CXdotool::Keys(keys));
        const unsigned long nWindow = CXdotool::WaitForWindow(strTitle);
        EXPECT_NE(nWindow, 0u) << strTitle;
        if (!nWindow)
            return 0;
        const std::optional<CScreenRect> rect = CXdotool::Geometry(nWindow);
        EXPECT_TRUE(rect.has_value());
        if (!rect)
            return 0;
        EXPECT_TRUE(CXdotool::Click(rect->x + 4, rect->y + rect->cy - 4));
        EXPECT_TRUE(CXdotool::WaitForFocus(nWindow));
        return nWindow;
    }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }

    CXvfbDisplay m_display;
    std::unique_ptr<CChildProcess> m_pWeb;
    unsigned long m_nMain = 0;
    CScreenRect m_main;
};

} // namespace

TEST_F(WebDialogsByHandTest, NewPageOpensTheUrlTyped) {
    CNginxServer server(m_env.Root() / "nginx");
    ASSERT_TRUE(server.Start()) << server.GetError();
    // The combo box has the keyboard when the dialog opens; Return is OK.
    ASSERT_NE(OpenByKeys({"ctrl+n"}, "^New Page$"), 0u);
    ASSERT_TRUE(CXdotool::Type(server.GetUrl("/index.html")));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    EXPECT_TRUE(CXdotool::WaitForNoWindow("^New Page$"));
    // The title bar shows the page's own title once it has been read.
    EXPECT_NE(CXdotool::WaitForWindow("^Index - web$"), 0u);
    EXPECT_TRUE(WaitFor([&] { return server.GetAccessLog().find("GET /index.html") != std::string::npos; }))
        << server.GetAccessLog();
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(WebDialogsByHandTest, ProxySetOnTheNetworkPageCarriesTheNextRetrieval) {
    CScriptedServer proxy;
    ASSERT_TRUE(proxy.Start());
    const std::string strBody = "<html><head><title>Through</title></head><body>via the proxy</body></html>";
    proxy.Queue("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                std::to_string(strBody.size()) + "\r\n\r\n" + strBody);
    const unsigned long nSheet = OpenByKeys({"alt+p", "o"}, "^Web Options$");
    ASSERT_NE(nSheet, 0u);
    const std::optional<CScreenRect> sheet = CXdotool::Geometry(nSheet);
    ASSERT_TRUE(sheet.has_value());
    const CSheetLayout layout(*sheet, 27);
    const auto tab = layout.NetworkTab();
    ASSERT_TRUE(CXdotool::Click(tab.first, tab.second));
    // The check box by the mouse, then host and port by the keyboard: Tab from the box to the host edit,
    // and on to the port.
    const auto box = layout.Page(20, 135);
    ASSERT_TRUE(CXdotool::Click(box.first, box.second));
    ASSERT_TRUE(CXdotool::Keys({"Tab"}));
    ASSERT_TRUE(CXdotool::Type("127.0.0.1"));
    ASSERT_TRUE(CXdotool::Keys({"Tab", "ctrl+a"}));
    ASSERT_TRUE(CXdotool::Type(std::to_string(proxy.GetPort())));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Web Options$"));
    EXPECT_EQ(StoredSetting("Proxy Enabled").value_or("<none>"), "1");
    EXPECT_EQ(StoredSetting("Proxy Server").value_or("<none>"), "127.0.0.1");
    EXPECT_EQ(StoredSetting("Proxy Port").value_or("<none>"), std::to_string(proxy.GetPort()));
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");

    // The next page goes to the proxy with its whole URL; the host named is never asked.
    FocusMain();
    ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
    ASSERT_TRUE(CXdotool::Type("http://127.0.0.1:9/far/page.html"));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    EXPECT_NE(CXdotool::WaitForWindow("^Through - web$"), 0u);
    ASSERT_TRUE(WaitFor([&] { return !proxy.GetRequests().empty(); }));
    const std::string strRequest = proxy.GetRequests()[0];
    EXPECT_EQ(strRequest.substr(0, strRequest.find("\r\n")), "GET http://127.0.0.1:9/far/page.html HTTP/1.0");
}

TEST_F(WebDialogsByHandTest, APortOutOfRangeIsRefusedAndNothingWritten) {
    const unsigned long nSheet = OpenByKeys({"alt+p", "o"}, "^Web Options$");
    ASSERT_NE(nSheet, 0u);
    const std::optional<CScreenRect> sheet = CXdotool::Geometry(nSheet);
    ASSERT_TRUE(sheet.has_value());
    const CSheetLayout layout(*sheet, 27);
    const auto tab = layout.NetworkTab();
    ASSERT_TRUE(CXdotool::Click(tab.first, tab.second));
    const auto box = layout.Page(20, 135);
    ASSERT_TRUE(CXdotool::Click(box.first, box.second));
    ASSERT_TRUE(CXdotool::Keys({"Tab"}));
    ASSERT_TRUE(CXdotool::Type("proxy.local"));
    ASSERT_TRUE(CXdotool::Keys({"Tab", "ctrl+a"}));
    ASSERT_TRUE(CXdotool::Type("70000"));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    // The unattended run answers the box; the sheet stays open on the page, and Escape leaves it.
    EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(BoxLog()).find("Proxy Port:") != std::string::npos; }))
        << ReadWholeFile(BoxLog());
    EXPECT_NE(CXdotool::WaitForWindow("^Web Options$"), 0u);
    ASSERT_TRUE(CXdotool::Keys({"Escape"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Web Options$"));
    for (const char* pszName : {"Proxy Enabled", "Proxy Server", "Proxy Port"})
        EXPECT_FALSE(StoredSetting(pszName).has_value()) << pszName;
}

TEST_F(WebDialogsByHandTest, TheTransfersPageIsReachedAndSetByTheKeyboard) {
    // The suite's defaults are on disk from the start; the box changes the one it ticks.
    const std::optional<std::string> before = StoredSetting("ConfirmFileOverwrite", kGeneralKey);
    ASSERT_TRUE(before == "0" || before == "1") << before.value_or("<none>");
    ASSERT_NE(OpenByKeys({"alt+p", "o"}, "^Web Options$"), 0u);
    // Appearance, Network, Transfers: two pages on, the keyboard is in the download path.
    ASSERT_TRUE(CXdotool::Keys({"ctrl+Tab", "ctrl+Tab"}));
    const std::string strFolder = (m_env.Root() / "downloads").string();
    ASSERT_TRUE(CXdotool::Type(strFolder));
    // Past Browse to the first box, which Space changes; Return is OK.
    ASSERT_TRUE(CXdotool::Keys({"Tab", "Tab", "space", "Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Web Options$"));
    EXPECT_EQ(StoredSetting("ConfirmFileOverwrite", kGeneralKey).value_or("<none>"),
              *before == "1" ? "0" : "1");
    EXPECT_EQ(StoredSetting("DownloadPath", kGeneralKey).value_or("<none>"), strFolder);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}
