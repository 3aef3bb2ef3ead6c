// The URL combo bar: entries, selection, and the entry callback on Enter and on a pick.
#include "platform/suitelibs/ComboBar.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <utility>
#include <vector>

namespace {

void PressKey(QWidget* pWidget, int nKey) {
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
}

// Stands for the web document, whose member receives the entered text.
class CTestDoc : public CCmdTarget {
public:
    std::vector<std::pair<CString, int>> m_entered;
    QWidget* m_pFocusAfter = nullptr; // takes the keyboard on an entry, as the browser's main window does
    int OnUrlEntered(const CString& strText, int nIndex) {
        m_entered.emplace_back(strText, nIndex);
        if (m_pFocusAfter)
            m_pFocusAfter->setFocus();
        return 0;
    }
};

class CTestFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class ComboBarTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pFrame = std::make_unique<CTestFrame>();
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Test"));
        ASSERT_TRUE(m_bar.Create(m_pFrame.get(), nullptr, "&URL:", "History List", AFX_IDW_TOOLBAR + 1));
        m_pCombo = m_bar.GetBarWidget()->findChild<QComboBox*>();
        ASSERT_NE(m_pCombo, nullptr);
    }
    void TearDown() override {
        if (m_bar.GetSafeHwnd() != nullptr)
            m_bar.DestroyWindow();
        if (m_pFrame->GetSafeHwnd() != nullptr)
            m_pFrame->DestroyWindow();
    }

    std::unique_ptr<CTestFrame> m_pFrame;
    CComboBar m_bar;
    QComboBox* m_pCombo = nullptr;
};

} // namespace

TEST_F(ComboBarTest, EntriesAndSelection) {
    EXPECT_EQ(m_bar.AddEntry("http://a.example/", "A"), 0);
    EXPECT_EQ(m_bar.AddEntry("http://b.example/", ""), 1);
    EXPECT_EQ(m_bar.GetEntryCount(), 2);
    EXPECT_EQ(m_bar.GetEntryTitle(0), "A");
    EXPECT_EQ(m_bar.SetCurSel(1), 1);
    EXPECT_EQ(m_bar.GetEditText(), "http://b.example/");
    EXPECT_EQ(m_bar.SetCurSel(2), -1);
    EXPECT_EQ(m_bar.GetCurSel(), 1);
    m_bar.ResetContent();
    EXPECT_EQ(m_bar.GetEntryCount(), 0);
    EXPECT_EQ(m_bar.GetEntryText(0), "");
}

TEST_F(ComboBarTest, EnterAndPickCallTheDocumentWithTheText) {
    CTestDoc doc;
    // Without a callback nothing happens.
    EXPECT_EQ(m_bar.OnEntered("x", -1), 0);
    m_bar.SetCallback(&doc, &CTestDoc::OnUrlEntered);
    m_bar.AddEntry("http://a.example/", "A");
    m_bar.AddEntry("http://b.example/", "B");

    m_bar.SetEditText("http://typed.example/");
    PressKey(m_pCombo, Qt::Key_Return);
    // Typing a listed URL names its entry.
    m_bar.SetEditText("http://b.example/");
    PressKey(m_pCombo, Qt::Key_Enter);
    // Stepping through the closed list does not navigate.
    PressKey(m_pCombo, Qt::Key_Up);
    // A pick from the list does.
    emit m_pCombo->activated(0);

    ASSERT_EQ(doc.m_entered.size(), 3u);
    EXPECT_EQ(doc.m_entered[0], std::make_pair(CString("http://typed.example/"), -1));
    EXPECT_EQ(doc.m_entered[1], std::make_pair(CString("http://b.example/"), 1));
    EXPECT_EQ(doc.m_entered[2], std::make_pair(CString("http://a.example/"), 0));
    // Enter adds nothing to the list: the document refills it.
    EXPECT_EQ(m_bar.GetEntryCount(), 2);
}

// Types the text key by key where the keyboard's keys arrive: the box, whose edit passes its focus on.
void Type(QComboBox* pCombo, const QString& strText) {
    QWidget* pTarget =
        pCombo->lineEdit()->focusProxy() ? pCombo->lineEdit()->focusProxy() : pCombo->lineEdit();
    for (QChar ch : strText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(pTarget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(pTarget, &release);
    }
}

// A URL typed into the box is entered exactly as typed, once, even when it begins a listed entry.
TEST_F(ComboBarTest, TypedTextIsEnteredAsTypedAndOnce) {
    const struct {
        const char* pszTyped;
        std::vector<int> keys; // pressed after the text
    } cases[] = {
        {"http://127.0.0.1:8080", {Qt::Key_Return}},
        {"http://127.0.0.1:8080", {Qt::Key_Delete, Qt::Key_Return}},
        {"http://127.0.0.1:8080", {Qt::Key_End, Qt::Key_Enter}},
        {"http://127.0.0.1:8080/a", {Qt::Key_Return}},
    };
    // The box completes only while it has the keyboard, as in a real window.
    QWidget* pWindow = m_pCombo->window();
    pWindow->show();
    pWindow->activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != pWindow; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), pWindow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        CTestDoc doc;
        doc.m_pFocusAfter = ClientWidgetFromHwnd(m_pFrame->GetSafeHwnd());
        m_bar.SetCallback(&doc, &CTestDoc::OnUrlEntered);
        m_bar.ResetContent();
        m_bar.AddEntry("http://127.0.0.1:8080/a.html", "A");
        m_bar.SetCurSel(-1);
        m_bar.SetFocus();
        ASSERT_TRUE(m_pCombo->hasFocus());
        Type(m_pCombo, c.pszTyped);
        EXPECT_EQ(m_bar.GetEditText(), c.pszTyped);
        for (int nKey : c.keys)
            PressKey(m_pCombo, nKey);
        QCoreApplication::processEvents();
        ASSERT_EQ(doc.m_entered.size(), 1u);
        EXPECT_EQ(doc.m_entered[0], std::make_pair(CString(c.pszTyped), -1));
    }
}
