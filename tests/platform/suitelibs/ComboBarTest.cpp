// The URL combo bar: entries, selection, and the entry callback on Enter and on a pick.
#include "platform/suitelibs/ComboBar.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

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
    int OnUrlEntered(const CString& strText, int nIndex) {
        m_entered.emplace_back(strText, nIndex);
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
