// Drop targets: a window registered with the default handlers refuses every drag and keeps it from the
// window behind it, however the drag carries text or files; a target whose handlers accept takes it.
#include "platform/ole/OleDropTarget.h"

#include "platform/docview/FrameWnd.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A target that takes text and counts what reached it.
class CTakingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* pData, DWORD, CPoint) override {
        ++m_nEnters;
        return pData->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD, CPoint) override {
        ++m_nOvers;
        return pData->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override {
        ++m_nDrops;
        m_bFiles = pData->IsDataAvailable(CF_HDROP);
        return TRUE;
    }
    int m_nEnters = 0, m_nOvers = 0, m_nDrops = 0;
    BOOL m_bFiles = FALSE;
};

class CChild : public CWnd {
public:
    void PostNcDestroy() override {}
};

class COwnFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class OleDropTargetTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_behind.Create(nullptr, "behind", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        ASSERT_TRUE(m_over.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &m_behind,
                                  1, nullptr));
        ASSERT_TRUE(m_inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 50), &m_over, 2,
                                   nullptr));
        // The window behind takes every text drop that reaches it.
        ASSERT_TRUE(m_behindTarget.Register(&m_behind));
    }
    void TearDown() override {
        m_inner.DestroyWindow();
        m_over.DestroyWindow();
        m_behind.DestroyWindow();
    }

    // Drags the data over the inner window and drops it there; whether the drop was taken.
    bool DragAndDrop(const QMimeData& data) {
        QWidget* pInner = WidgetFromHwnd(m_inner.m_hWnd);
        const QPoint point(10, 10);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pInner, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pInner, &move);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pInner, &drop);
        return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
    }

    COwnFrame m_behind;
    CChild m_over;
    CChild m_inner;
    CTakingTarget m_behindTarget;
};

TEST_F(OleDropTargetTest, ADefaultTargetRefusesEveryDropAndKeepsItFromTheWindowBehind) {
    QMimeData text;
    text.setText("some text");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a file.txt")});
    ASSERT_TRUE(DragAndDrop(text)) << "without a target of its own the window behind takes it";
    EXPECT_EQ(m_behindTarget.m_nDrops, 1);

    COleDropTarget refusing;
    ASSERT_TRUE(refusing.Register(&m_over));
    EXPECT_FALSE(refusing.Register(&m_over)) << "registered once";
    for (const QMimeData* pData : {&text, &files}) {
        SCOPED_TRACE(pData->hasText() ? "text" : "files");
        m_behindTarget.m_nEnters = m_behindTarget.m_nOvers = m_behindTarget.m_nDrops = 0;
        EXPECT_FALSE(DragAndDrop(*pData));
        EXPECT_EQ(m_behindTarget.m_nEnters + m_behindTarget.m_nOvers + m_behindTarget.m_nDrops, 0)
            << "the drag fell through to the window behind";
    }

    // Revoked, the window lets drags through again.
    refusing.Revoke();
    EXPECT_TRUE(DragAndDrop(text));
    EXPECT_EQ(m_behindTarget.m_nDrops, 1);

    // With nothing behind that takes drops, the refusal is a plain no that the dragging program sees.
    m_behindTarget.Revoke();
    ASSERT_TRUE(refusing.Register(&m_over));
    QWidget* pInner = WidgetFromHwnd(m_inner.m_hWnd);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pInner, &drop);
    EXPECT_FALSE(drop.isAccepted());
}

TEST_F(OleDropTargetTest, ATargetThatTakesTheDataGetsTheDrop) {
    CTakingTarget taking;
    ASSERT_TRUE(taking.Register(&m_over));
    QMimeData text;
    text.setText("some text");
    EXPECT_TRUE(DragAndDrop(text));
    EXPECT_EQ(taking.m_nEnters, 1);
    EXPECT_EQ(taking.m_nDrops, 1);
    EXPECT_FALSE(taking.m_bFiles);
    EXPECT_EQ(m_behindTarget.m_nDrops, 0);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/b.txt")});
    EXPECT_FALSE(DragAndDrop(files)) << "a target refuses what its handlers refuse";
    EXPECT_EQ(taking.m_nDrops, 1);
    EXPECT_EQ(m_behindTarget.m_nDrops, 0);
}

} // namespace
