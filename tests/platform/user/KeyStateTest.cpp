// GetKeyState: the modifier keys as of the latest input event the windows received.
#include "platform/user/KeyState.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Checks that GetKeyState reports Shift, Control and Alt as the latest input event left them. The
// fixture owns one window, and the test sends synthetic Qt mouse and key events straight to the
// widget behind it, then reads the result through Down, which looks at bit 0x8000. The state
// carries over from one event to the next, so the order of the steps is part of the test.
bool Down(int nVirtKey) {
    return (static_cast<USHORT>(GetKeyState(nVirtKey)) & 0x8000u) != 0;
}

class KeyStateTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(
            m_wnd.CreateEx(0, nullptr, "Keys", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    }
    void TearDown() override { m_wnd.DestroyWindow(); }
    void Key(QEvent::Type type, int nKey, Qt::KeyboardModifiers modifiers) {
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        QKeyEvent event(type, nKey, modifiers);
        QApplication::sendEvent(WidgetFromHwnd(m_wnd.GetSafeHwnd()), &event);
    }
    CWnd m_wnd;
};

TEST_F(KeyStateTest, ModifierKeysFollowTheInputEvents) {
    QWidget* pWidget = WidgetFromHwnd(m_wnd.GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), pWidget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(pWidget, &click);
    EXPECT_FALSE(Down(VK_SHIFT));
    EXPECT_TRUE(Down(VK_CONTROL));
    EXPECT_TRUE(Down(VK_MENU));
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "the high bit makes the value negative";

    // A modifier key's own press counts it down, its release up, whatever the event's flags say.
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // The press itself carries NoModifier, so Shift comes from the key, while Control goes up
    // because the flags no longer name it.
    EXPECT_TRUE(Down(VK_SHIFT));
    EXPECT_FALSE(Down(VK_CONTROL));
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(Down(VK_SHIFT));
    // An ordinary key counts only through its flags: ShiftModifier puts Shift down again.
    Key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(Down(VK_SHIFT));
    // Other keys are not tracked.
    EXPECT_EQ(GetKeyState('A'), 0);
}

} // namespace
