// Window shapes: a window owns the region that SetWindowRgn gives it.
#include "platform/docview/FrameWnd.h"
#include "platform/gdi/Region.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class CTestFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

} // namespace

TEST(WindowRgn, WindowOwnsItsShape) {
    CTestEnvironment env;
    EnsureQtTestApp();
    CTestFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Shape", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    CRgn probe;
    probe.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(frame, probe), ERROR);

    HRGN hFirst = CreateRectRgn(0, 0, 50, 50);
    ASSERT_TRUE(SetWindowRgn(frame, hFirst, TRUE));
    EXPECT_EQ(GetWindowRgn(frame, probe), SIMPLEREGION);
    EXPECT_TRUE(probe.PtInRegion(10, 10));
    EXPECT_FALSE(probe.PtInRegion(60, 10));
    EXPECT_FALSE(WidgetFromHwnd(frame)->mask().isEmpty());

    // A new shape replaces the old one, which the window deletes.
    HRGN hSecond = CreateEllipticRgn(0, 0, 100, 100);
    ASSERT_TRUE(SetWindowRgn(frame, hSecond, TRUE));
    EXPECT_EQ(GetObjectType(hFirst), 0U);
    EXPECT_EQ(GetObjectType(hSecond), static_cast<DWORD>(OBJ_REGION));

    // No shape: the whole window again.
    ASSERT_TRUE(SetWindowRgn(frame, nullptr, TRUE));
    EXPECT_EQ(GetObjectType(hSecond), 0U);
    EXPECT_EQ(GetWindowRgn(frame, probe), ERROR);
    EXPECT_TRUE(WidgetFromHwnd(frame)->mask().isEmpty());

    // The window's last shape goes with the window.
    HRGN hLast = CreateRectRgn(0, 0, 20, 20);
    ASSERT_TRUE(SetWindowRgn(frame, hLast, FALSE));
    frame.DestroyWindow();
    // The widget goes once deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetObjectType(hLast), 0U);

    // A bad window keeps the caller's region.
    HRGN hKept = CreateRectRgn(0, 0, 5, 5);
    EXPECT_FALSE(SetWindowRgn(nullptr, hKept, TRUE));
    EXPECT_EQ(GetObjectType(hKept), static_cast<DWORD>(OBJ_REGION));
    DeleteObject(hKept);
}
