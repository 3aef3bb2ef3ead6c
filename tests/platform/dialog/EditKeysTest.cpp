// Keys that a program sends or posts to an edit control type as real keys do; real keys type once.
#include "platform/menu/Accel.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

class EditKeysTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hParent = CreateWindowEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_hParent, nullptr);
        m_hEdit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 20, m_hParent,
                                 reinterpret_cast<HMENU>(100), nullptr, nullptr);
        ASSERT_NE(m_hEdit, nullptr);
    }
    void TearDown() override { DestroyWindow(m_hParent); }
    std::string Text() const {
        char sz[256] = {};
        GetWindowText(m_hEdit, sz, sizeof(sz));
        return sz;
    }

    HWND m_hParent = nullptr;
    HWND m_hEdit = nullptr;
};

TEST_F(EditKeysTest, SentAndPostedKeysType) {
    struct {
        UINT nMsg;
        WPARAM wParam;
        bool bPost;
        const char* pszAfter;
    } const steps[] = {
        {WM_KEYDOWN, 'A', false, "a"}, // a letter key without Shift types its small letter
        {WM_KEYDOWN, '7', true, "a7"}, // posted, it types when the loop delivers it
        {WM_CHAR, 'X', false, "a7X"},  // a character types itself
        {WM_KEYDOWN, VK_SPACE, false, "a7X "}, {WM_KEYDOWN, VK_BACK, false, "a7X"},
        {WM_KEYDOWN, VK_HOME, false, "a7X"},                                   // moves without typing
        {WM_CHAR, 'b', false, "ba7X"},         {WM_KEYUP, 'A', false, "ba7X"}, // a release types nothing
    };
    for (const auto& step : steps) {
        if (step.bPost) {
            ASSERT_TRUE(PostMessage(m_hEdit, step.nMsg, step.wParam, 0));
            EXPECT_TRUE(PumpUntil([&] { return Text() == step.pszAfter; }, 2000)) << step.pszAfter;
        } else {
            SendMessage(m_hEdit, step.nMsg, step.wParam, 0);
        }
        EXPECT_EQ(Text(), step.pszAfter);
    }
}

TEST_F(EditKeysTest, ARealKeyTypesOnce) {
    QWidget* pWidget = WidgetFromHwnd(m_hEdit);
    ASSERT_NE(pWidget, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(pWidget, &release);
    EXPECT_EQ(Text(), "q");
}

} // namespace
