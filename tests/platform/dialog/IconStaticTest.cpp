// The program's own icons and the icon static that shows one.
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/Icon.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

namespace {

// Loads icon resource 128 through LoadIcon and follows it into a static control backed by a
// QLabel. One test compares the handles that different ways of naming the resource give; the other
// reads the label's pixmap and the window's client size after SetIcon. Both need the Qt
// application that SetUp ensures before any image or window is made.
class IconStaticTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_F(IconStaticTest, ProgramIconsAreSharedPerResource) {
    HICON hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(128));
    ASSERT_NE(hIcon, nullptr);
    // A null instance and the program's own module must lead to one handle, not to equal copies.
    EXPECT_EQ(LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(128)), hIcon);
    EXPECT_EQ(LoadIcon(nullptr, "128"), hIcon) << "the name of the same resource";
    QImage image;
    ASSERT_TRUE(AfxGetIconImage(hIcon, &image));
    EXPECT_EQ(image.size(), QSize(32, 32));

    // Cleared first, so the code read below can only come from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(IconStaticTest, IconStaticShowsItsIcon) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CStatic icon;
    // The rectangle is 18 by 20, so a later 32 by 32 can't be left over from creation.
    ASSERT_TRUE(icon.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, CRect(6, 12, 24, 32), &parent, 0xFFFF));
    auto* pLabel = qobject_cast<QLabel*>(WidgetFromHwnd(icon.GetSafeHwnd()));
    ASSERT_NE(pLabel, nullptr);
    HICON hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(128));
    // SetIcon returns the icon it replaces: null here, hIcon on the second call.
    EXPECT_EQ(icon.SetIcon(hIcon), nullptr);
    EXPECT_EQ(icon.GetIcon(), hIcon);
    EXPECT_FALSE(pLabel->pixmap().isNull());
    EXPECT_EQ(pLabel->pixmap().size(), QSize(32, 32));
    // The static takes the icon's size, whatever size it was made with.
    RECT rc{};
    ::GetClientRect(icon.GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 32);
    EXPECT_EQ(rc.bottom - rc.top, 32);
    // A handle that is no icon shows nothing.
    EXPECT_EQ(icon.SetIcon(nullptr), hIcon);
    EXPECT_TRUE(pLabel->pixmap().isNull());
    parent.DestroyWindow();
}

} // namespace
