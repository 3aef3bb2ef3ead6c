// The main frame: status-bar panes, bars made through the application's hooks, the bar state kept on
// close, tool tips, and the "SwissCheese" holes (on or off, skipped when touching, cleared by a resize).
#include "framework/OleBase/BaseFrame.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SwissCheese.h"
#include "platform/kernel/Module.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <memory>
#include <vector>

namespace {

const UINT kImages[] = {57600, 57601, 57603, 32798};
const UINT kMain[] = {57600, 57601, 0, 57603};
const ANIRESID kAnimations[] = {{155, 155}, {157, 157}, {0, 0}};
const UINT kGoCommand = 40001;
const UINT kStayCommand = 40002;

const ORV_STRINGENTRY kStrings[] = {{kGoCommand, "Go somewhere\nGo"}, {kStayCommand, "Stay here\nStay"}};
const ORV_RESOURCE_TABLE kTable = {kStrings, static_cast<int>(std::size(kStrings)), nullptr, 0};

// The program's side of the bars: the default bars through the forwarders, counted.
class CTestApp : public COleBaseApp {
public:
    void GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) override {
        nBitmapID = 128;
        pButtons = kImages;
        nButtons = static_cast<int>(std::size(kImages));
    }
    void CreateDefaultToolBars() override {
        ++m_nDefaults;
        m_results.push_back(AddToolBar(kMain, static_cast<int>(std::size(kMain)), "Main", 0, nullptr));
        m_results.push_back(AddComboBar("&URL:", "History List", 0, nullptr));
        m_results.push_back(AddAniBar(kAnimations, "Animation", 0, nullptr));
    }
    void OnToolBarsLoaded() override { ++m_nLoaded; }

    int m_nDefaults = 0;
    int m_nLoaded = 0;
    std::vector<int> m_results;
};

// The test owns its frames instead of letting them delete themselves.
class CTestFrame : public CBaseFrame {
public:
    void PostNcDestroy() override {}
};

const UINT kFivePanes[] = {ID_SEPARATOR, 0xE701, 0xE702, ID_SEPARATOR, ID_SEPARATOR};

class CFivePaneFrame : public CTestFrame {
public:
    CFivePaneFrame() {
        m_pIndicators = kFivePanes;
        m_nIndicators = static_cast<int>(std::size(kFivePanes));
        m_bAnimateStatus = FALSE;
    }
};

class BaseFrameTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        AfxRegisterResourceTable(&kTable);
        m_pApp = std::make_unique<CTestApp>();
        m_pApp->SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
    }

    template <class TFrame = CTestFrame> std::unique_ptr<TFrame> MakeFrame() {
        auto pFrame = std::make_unique<TFrame>();
        EXPECT_TRUE(pFrame->Create(nullptr, "Test", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        return pFrame;
    }

    static void SetSwissCheese(DWORD dwValue) {
        CRegistryKey key(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        key.WriteDWORD(CString("SwissCheese"), dwValue);
    }

    BOOL HasSavedBars() {
        LPBYTE pData = nullptr;
        UINT nBytes = 0;
        const BOOL bFound = m_pApp->GetProfileBinary("Settings", "ToolBars", &pData, &nBytes);
        delete[] pData;
        return bFound && nBytes > 0;
    }

    std::unique_ptr<CTestApp> m_pApp;
};

// Scripted random numbers.
SWISSCHEESERANDOM Script(std::initializer_list<int> values) {
    auto pValues = std::make_shared<std::deque<int>>(values);
    return [pValues]() {
        if (pValues->empty())
            return 0;
        const int n = pValues->front();
        pValues->pop_front();
        return n;
    };
}

BOOL ShapeContains(CWnd* pWnd, int x, int y) {
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(pWnd->GetSafeHwnd(), rgn) == ERROR)
        return TRUE; // no shape: the whole window
    return rgn.PtInRegion(x, y);
}

} // namespace

TEST(SwissCheese, HoleSquareTable) {
    const struct {
        int nWidth, nHeight, r1, r2, r3;
        CRect want;
    } cases[] = {
        {640, 480, 0, 0, 0, CRect(-15, -15, 15, 15)},
        {640, 480, 32767, 32767, 32767, CRect(590, 430, 690, 530)},
        // d = 30 + 70 * 16383 / 32767 = 64; centre (319, 239).
        {640, 480, 16383, 16383, 16383, CRect(287, 207, 351, 271)},
        {0, 0, 32767, 32767, 32767, CRect(-50, -50, 50, 50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwissCheeseHoleSquare(c.nWidth, c.nHeight, c.r1, c.r2, c.r3), c.want) << c.r1;
    for (int i = 0; i < 1000; ++i) {
        const int n = SwissCheeseRandom();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 32767);
    }
}

TEST(SwissCheese, HolesThatTouchAreSkipped) {
    CRgn rgnHoles;
    rgnHoles.CreateRectRgn(0, 0, 0, 0);
    // Centre, the same place again, a square that overlaps the first, a far corner.
    const SWISSCHEESERANDOM random = Script({0, 16383, 16383, 0, 16383, 16383, 32767, 18000, 18000, 0, 0, 0});
    EXPECT_TRUE(AddSwissCheeseHole(rgnHoles, 640, 480, random));
    EXPECT_FALSE(AddSwissCheeseHole(rgnHoles, 640, 480, random));
    EXPECT_FALSE(AddSwissCheeseHole(rgnHoles, 640, 480, random));
    EXPECT_TRUE(AddSwissCheeseHole(rgnHoles, 640, 480, random));
    EXPECT_TRUE(rgnHoles.PtInRegion(320, 240));
    EXPECT_TRUE(rgnHoles.PtInRegion(2, 2));
    // The ellipse, not its square: the square's corner stays whole.
    EXPECT_FALSE(rgnHoles.PtInRegion(305, 225));
}

TEST_F(BaseFrameTest, StatusPanesProgressAndAnimation) {
    auto pDefault = MakeFrame();
    EXPECT_EQ(pDefault->m_wndStatusBar.GetCount(), 3);
    EXPECT_EQ(pDefault->m_wndStatusBar.GetProgIndex(), 1);
    EXPECT_EQ(pDefault->m_wndStatusBar.GetAVIIndex(), 2);
    EXPECT_EQ(pDefault->m_wndStatusBar.GetAnimation().GetMode(), 3);
    EXPECT_EQ(pDefault->m_wndStatusBar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);

    auto pFive = MakeFrame<CFivePaneFrame>();
    EXPECT_EQ(pFive->m_wndStatusBar.GetCount(), 5);
    EXPECT_EQ(pFive->m_wndStatusBar.GetProgIndex(), 3);
    EXPECT_EQ(pFive->m_wndStatusBar.GetAVIIndex(), 4);
    EXPECT_EQ(pFive->m_wndStatusBar.GetAnimation().GetMode(), 0);
    pFive->DestroyWindow();
    pDefault->DestroyWindow();
}

TEST_F(BaseFrameTest, BarsAreMadeThroughTheApplicationsHooks) {
    auto pFrame = MakeFrame();
    EXPECT_EQ(m_pApp->m_nDefaults, 1);
    EXPECT_EQ(m_pApp->m_nLoaded, 1);
    EXPECT_EQ(m_pApp->m_results, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_pApp->m_pBarFrame, pFrame.get());
    EXPECT_EQ(m_pApp->m_pDockFrame, nullptr);
    EXPECT_EQ(m_pApp->GetToolBarArray(), &pFrame->m_toolBars);
    EXPECT_EQ(m_pApp->GetStatusBar(), &pFrame->m_wndStatusBar);
    ASSERT_EQ(pFrame->m_toolBars.GetCount(), 3);
    EXPECT_EQ(pFrame->m_toolBars.GetToolBar(0)->GetBarStyle() & CBRS_ALIGN_ANY,
              static_cast<DWORD>(CBRS_ALIGN_ANY));
    // The combo bar docks only at the top or the bottom.
    EXPECT_EQ(pFrame->m_toolBars.GetToolBar(1)->GetBarStyle() & CBRS_ALIGN_ANY,
              static_cast<DWORD>(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
    EXPECT_EQ(pFrame->GetComboBar(), m_pApp->GetComboBar());
    EXPECT_NE(pFrame->GetComboBar(), nullptr);
    EXPECT_NE(pFrame->GetAniBar(), nullptr);
    // A second combo bar is refused by the array and reported as -1.
    EXPECT_EQ(m_pApp->AddComboBar("&Again:", "x", 0, nullptr), -1);
    pFrame->DestroyWindow();
    // The bars went with the frame: what asks for them afterwards (a page ending its retrieval as its
    // document closes) finds none.
    EXPECT_EQ(m_pApp->GetToolBarArray(), nullptr);
    EXPECT_EQ(m_pApp->GetAniBar(), nullptr);
    EXPECT_EQ(m_pApp->GetComboBar(), nullptr);
    EXPECT_EQ(m_pApp->GetStatusBar(), nullptr);
    EXPECT_EQ(m_pApp->m_pBarFrame, nullptr);
}

TEST_F(BaseFrameTest, BarStateIsSavedOnlyByAVisibleFrame) {
    {
        auto pHidden = MakeFrame();
        pHidden->SendMessage(WM_CLOSE);
        EXPECT_EQ(pHidden->GetSafeHwnd(), nullptr);
        EXPECT_FALSE(HasSavedBars());
    }
    {
        auto pShown = MakeFrame();
        pShown->ShowWindow(SW_SHOW);
        ASSERT_TRUE(pShown->IsWindowVisible());
        pShown->SendMessage(WM_CLOSE);
        EXPECT_TRUE(HasSavedBars());
    }
    EXPECT_EQ(m_pApp->m_nDefaults, 2);
    // The saved state builds the bars of the next frame; the defaults are not asked for.
    auto pNext = MakeFrame();
    EXPECT_EQ(m_pApp->m_nDefaults, 2);
    EXPECT_EQ(m_pApp->m_nLoaded, 3);
    EXPECT_EQ(pNext->m_toolBars.GetCount(), 3);
    pNext->DestroyWindow();
}

TEST_F(BaseFrameTest, ToolTipsFromTheBarsElseFromTheCommandString) {
    auto pFrame = MakeFrame();
    // A button with a tip of its own, for a command whose string has another.
    CToolBar* pBar = pFrame->m_toolBars.GetToolBar(0);
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->AddButton(nullptr, kGoCommand, "Go\nGo there now"));
    const struct {
        UINT nID;
        const char* pszWant;
    } cases[] = {
        {kGoCommand, "Go there now"}, // on a bar: the button's own tip
        {kStayCommand, "Stay"},       // on no bar: the command's string
        {39999, ""},                  // neither
    };
    for (const auto& c : cases) {
        TOOLTIPTEXT ttt{};
        ttt.hdr.hwndFrom = pFrame->GetSafeHwnd();
        ttt.hdr.idFrom = c.nID;
        ttt.hdr.code = TTN_NEEDTEXT;
        pFrame->SendMessage(WM_NOTIFY, c.nID, reinterpret_cast<LPARAM>(&ttt));
        const char* pszText = ttt.lpszText ? ttt.lpszText : ttt.szText;
        EXPECT_STREQ(pszText, c.pszWant) << c.nID;
    }
    pFrame->DestroyWindow();
}

TEST_F(BaseFrameTest, SwissCheeseIsOffWithoutANonZeroValue) {
    const struct {
        bool bWrite;
        DWORD dwValue;
        BOOL bOn;
    } cases[] = {{false, 0, FALSE}, {true, 0, FALSE}, {true, 1, TRUE}, {true, 7, TRUE}};
    for (const auto& c : cases) {
        if (c.bWrite)
            SetSwissCheese(c.dwValue);
        auto pFrame = MakeFrame();
        EXPECT_EQ(pFrame->m_bSwissCheese, c.bOn) << c.dwValue;
        pFrame->SetRandomSource(Script({0, 16383, 16383}));
        pFrame->SendMessage(WM_TIMER, SWISSCHEESE_TIMER);
        CRect rect;
        pFrame->GetWindowRect(&rect);
        EXPECT_EQ(ShapeContains(pFrame.get(), rect.Width() / 2, rect.Height() / 2), !c.bOn) << c.dwValue;
        pFrame->DestroyWindow();
    }
    // The value is only read, never written.
    CRegistryKey key(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    EXPECT_EQ(key.ReadDWORD(CString("SwissCheese")), 7U);
}

TEST_F(BaseFrameTest, SwissCheeseHolesSkipWhenTouchingAndAResizeClearsThem) {
    SetSwissCheese(1);
    auto pFrame = MakeFrame();
    ASSERT_TRUE(pFrame->m_bSwissCheese);
    pFrame->ShowWindow(SW_SHOW);
    QCoreApplication::processEvents(); // let showing settle the geometry before holes are cut
    CRect rect;
    pFrame->GetWindowRect(&rect);
    const int cx = rect.Width();
    const int cy = rect.Height();
    ASSERT_GT(cx, 100);
    ASSERT_GT(cy, 100);

    // Centre, centre again (skipped), top-left corner.
    pFrame->SetRandomSource(Script({0, 16383, 16383, 0, 16383, 16383, 0, 0, 0}));
    // Each new shape goes to the other region object: the state alternates between 1 and 2.
    const int nBefore = pFrame->m_nRegionState;
    pFrame->SendMessage(WM_TIMER, SWISSCHEESE_TIMER);
    const int nFirst = pFrame->m_nRegionState;
    EXPECT_EQ(nFirst, nBefore == 1 ? 2 : 1);
    EXPECT_FALSE(pFrame->CutSwissCheeseHole());
    EXPECT_EQ(pFrame->m_nRegionState, nFirst);
    EXPECT_TRUE(pFrame->CutSwissCheeseHole());
    EXPECT_EQ(pFrame->m_nRegionState, nFirst == 1 ? 2 : 1);

    const int xMid = static_cast<int>(static_cast<long long>(cx) * 16383 / 32767);
    const int yMid = static_cast<int>(static_cast<long long>(cy) * 16383 / 32767);
    EXPECT_FALSE(ShapeContains(pFrame.get(), xMid, yMid));
    EXPECT_FALSE(ShapeContains(pFrame.get(), 2, 2));
    EXPECT_TRUE(ShapeContains(pFrame.get(), cx - 2, cy - 2));
    EXPECT_FALSE(ShapeContains(pFrame.get(), cx + 5, cy / 4)); // outside the window rectangle

    // A resize makes the window whole again at its new size.
    pFrame->MoveWindow(0, 0, cx + 60, cy + 40);
    ASSERT_TRUE(PumpUntil(
        [&] { return ShapeContains(pFrame.get(), xMid, yMid) && ShapeContains(pFrame.get(), 2, 2); }));
    pFrame->GetWindowRect(&rect);
    EXPECT_TRUE(ShapeContains(pFrame.get(), rect.Width() - 2, rect.Height() - 2));

    // Holes start anew.
    pFrame->SetRandomSource(Script({0, 16383, 16383}));
    EXPECT_TRUE(pFrame->CutSwissCheeseHole());
    pFrame->DestroyWindow();
}
