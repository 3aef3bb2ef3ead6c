// The window's menu through its class-library face: the bar's menu and the pop-up's init message.
#include "platform/docview/FrameWnd.h"
#include "platform/menu/Menu.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const UINT kOpen = 57601;

// A frame whose pop-up handler notes its calls and then leaves the rest to the window's default.
class CPopupFrame : public CFrameWnd {
public:
    struct Call {
        HMENU hMenu;
        UINT nIndex;
        BOOL bSysMenu;
    };
    std::vector<Call> m_calls;

    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
        m_calls.push_back({pPopupMenu ? pPopupMenu->GetSafeHmenu() : nullptr, nIndex, bSysMenu});
        CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    }
    void PostNcDestroy() override {} // the test owns the frame

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPopupFrame, CFrameWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

// A plain window that maps the message to the default handler itself.
class CPlainWnd : public CWnd {
public:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainWnd, CWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

class WndMenuTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pFrame = std::make_unique<CPopupFrame>();
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Menus"));
    }
    void TearDown() override {
        AfxSetTrackPopupMenuHook(nullptr);
        if (m_pFrame->GetSafeHwnd())
            m_pFrame->DestroyWindow();
    }
    QStringList BarTexts() const {
        QStringList texts;
        auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(m_pFrame->m_hWnd));
        if (pMain)
            for (QAction* pAction : pMain->menuBar()->actions())
                texts << pAction->text();
        return texts;
    }
    std::unique_ptr<CPopupFrame> m_pFrame;
};

} // namespace

TEST_F(WndMenuTest, SetGetAndDrawTheMenuBar) {
    EXPECT_EQ(m_pFrame->GetMenu(), nullptr);

    CMenu bar, file;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(file.CreatePopupMenu());
    file.AppendMenu(MF_STRING, kOpen, "&Open");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&File");
    const HMENU hBar = bar.GetSafeHmenu();
    ASSERT_TRUE(m_pFrame->SetMenu(&bar));
    bar.Detach(); // the window owns it now
    ASSERT_NE(m_pFrame->GetMenu(), nullptr);
    EXPECT_EQ(m_pFrame->GetMenu()->GetSafeHmenu(), hBar);
    EXPECT_EQ(BarTexts(), QStringList{"&File"});

    // An item added later shows once the bar is drawn again.
    AppendMenu(hBar, MF_STRING, 57665, "E&xit");
    m_pFrame->DrawMenuBar();
    EXPECT_EQ(BarTexts(), (QStringList{"&File", "E&xit"}));

    // Null removes the bar and hands the menu back.
    EXPECT_TRUE(m_pFrame->SetMenu(nullptr));
    EXPECT_EQ(m_pFrame->GetMenu(), nullptr);
    EXPECT_TRUE(IsMenu(hBar));
    DestroyMenu(hBar);

    // A destroyed menu is refused; the window keeps none.
    CMenu stale;
    stale.m_hMenu = hBar;
    EXPECT_FALSE(m_pFrame->SetMenu(&stale));
    stale.m_hMenu = nullptr;
    EXPECT_EQ(m_pFrame->GetMenu(), nullptr);
}

TEST_F(WndMenuTest, PopupInitReachesTheHandlerAndItsDefault) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, kOpen, "&Open");
    AfxSetTrackPopupMenuHook([](HMENU) { return kOpen; });
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_pFrame.get()), static_cast<BOOL>(kOpen));
    ASSERT_EQ(m_pFrame->m_calls.size(), 1u);
    EXPECT_EQ(m_pFrame->m_calls[0].hMenu, popup.GetSafeHmenu());
    EXPECT_EQ(m_pFrame->m_calls[0].nIndex, 0u);
    EXPECT_FALSE(m_pFrame->m_calls[0].bSysMenu);

    // A window that maps the message straight to the default answers it with the default result.
    CPlainWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(plain.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0), 0);
    plain.DestroyWindow();
}

// Alt and a letter pressed where the frame's menu bar cannot hear it (in another program's window inside
// the frame) open the pop-up with that letter, as typed in the frame.
TEST_F(WndMenuTest, ATitleOpensByItsLetterFromOutsideTheBar) {
    CMenu bar, page, history, tab, look;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(page.CreatePopupMenu());
    ASSERT_TRUE(history.CreatePopupMenu());
    ASSERT_TRUE(tab.CreatePopupMenu());
    ASSERT_TRUE(look.CreatePopupMenu());
    page.AppendMenu(MF_STRING, 100, "&Close");
    history.AppendMenu(MF_STRING, 101, "&Previous Page");
    history.AppendMenu(MF_STRING, 102, "&Next Page");
    tab.AppendMenu(MF_STRING, 103, "&Away");
    look.AppendMenu(MF_STRING, 104, "&Near");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(page.Detach()), "&Page");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(history.Detach()), "&History");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(tab.Detach()), "Tab &2");
    bar.AppendMenu(MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(look.Detach()), "&Look");
    bar.AppendMenu(MF_STRING, 105, "No && letter");
    ASSERT_TRUE(m_pFrame->SetMenu(&bar));
    bar.Detach();
    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(m_pFrame->m_hWnd));
    ASSERT_NE(pMain, nullptr);

    // Not shown, the bar opens nothing.
    EXPECT_FALSE(AfxOpenMenuBarTitle(m_pFrame->m_hWnd, 'H'));
    m_pFrame->ShowWindow(SW_SHOW);

    struct Case {
        char ch;
        const char* pszTitle; // null: nothing opens
        const char* pszItem;
    } const cases[] = {
        {'H', "&History", "&Previous Page"},
        {'h', "&History", "&Previous Page"},
        {'P', "&Page", "&Close"},
        {'2', "Tab &2", "&Away"},
        {'Q', nullptr, nullptr},
        {'&', nullptr, nullptr},
        {'L', nullptr, nullptr}, // a title that is grayed
        {'N', nullptr, nullptr}, // an item's letter is no title's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.ch));
        QMenuBar* pBar = pMain->menuBar();
        EXPECT_EQ(AfxOpenMenuBarTitle(m_pFrame->m_hWnd, c.ch) != FALSE, c.pszTitle != nullptr);
        QAction* pTitle = pBar->activeAction();
        if (!c.pszTitle) {
            EXPECT_TRUE(pTitle == nullptr || pTitle->menu() == nullptr || !pTitle->menu()->isVisible());
            continue;
        }
        ASSERT_NE(pTitle, nullptr);
        EXPECT_EQ(pTitle->text(), QString(c.pszTitle));
        ASSERT_NE(pTitle->menu(), nullptr);
        EXPECT_TRUE(pTitle->menu()->isVisible());
        ASSERT_NE(pTitle->menu()->activeAction(), nullptr);
        EXPECT_EQ(pTitle->menu()->activeAction()->text(), QString(c.pszItem));
        pTitle->menu()->close();
        pBar->setActiveAction(nullptr);
    }
    EXPECT_FALSE(AfxOpenMenuBarTitle(nullptr, 'H'));
}
