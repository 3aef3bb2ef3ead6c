// The web browser's About command: the framework's About box, modally, titled with the browser's name.
#include "WEB/WebApp.h"
#include "platform/classlib/StdIds.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/gdi/Icon.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <string>

namespace {

std::string Text(HWND hWnd) {
    char sz[256] = {};
    GetWindowText(hWnd, sz, sizeof sz);
    return sz;
}

// The shown top-level window whose caption begins with "About ", or null.
HWND FindAboutBox() {
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        HWND hWnd = pWidget->isVisible() ? HwndFromWidget(pWidget) : nullptr;
        if (hWnd && Text(hWnd).rfind("About ", 0) == 0)
            return hWnd;
    }
    return nullptr;
}

class WebAppAboutTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    CMessageBoxRecorder m_boxes;
};

TEST_F(WebAppAboutTest, AboutCommandShowsTheBoxWithTheBrowsersTitleAndIcon) {
    CTestWebApp app;
    ASSERT_TRUE(app.InitApplication());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);

    // Looks for the box while its modal run goes on, notes what it shows and closes it; ends any box
    // left open after five seconds so that the run always returns.
    std::string strCaption, strTitle, strVersion;
    HICON hIcon = nullptr;
    bool bSeen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        HWND hDlg = FindAboutBox();
        if (!hDlg)
            return;
        bSeen = true;
        strCaption = Text(hDlg);
        strTitle = Text(GetDlgItem(hDlg, 10));
        strVersion = Text(GetDlgItem(hDlg, 11));
        hIcon = reinterpret_cast<HICON>(SendMessage(GetDlgItem(hDlg, 65535), STM_GETICON, 0, 0));
        EndDialog(hDlg, IDOK);
    });
    poll.start();
    QTimer::singleShot(5000, [] {
        if (HWND hDlg = FindAboutBox())
            EndDialog(hDlg, -99);
    });
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    poll.stop();

    ASSERT_TRUE(bSeen);
    EXPECT_EQ(strCaption, "About web");
    EXPECT_EQ(strTitle, "web");
    EXPECT_EQ(strVersion, "Version 1.0  (Beta-1 Release)");
    EXPECT_NE(hIcon, nullptr);
    EXPECT_EQ(hIcon, LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(128)));
    EXPECT_EQ(m_boxes.GetCount(), 0);
    app.m_pMainWnd->DestroyWindow();
}

} // namespace
