// COleDataSource::DoDragDrop over QDrag: the wait for the pointer to leave the start rectangle, then the
// desktop's drag with the text that the source holds.
#include "platform/ole/OleDataSource.h"

#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/UiThread.h"
#include "platform/ole/MimeBridge_p.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/WinUser.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

// Watches the application's input until the pointer leaves the rectangle (a drag) or the button comes
// up or Escape is pressed (no drag).
class CStartWatch : public QObject {
public:
    CStartWatch(const QRect& rect, QEventLoop& loop) : m_rect(rect), m_loop(loop) {}
    bool m_bStart = false;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::MouseMove:
            if (!m_rect.contains(static_cast<QMouseEvent*>(pEvent)->globalPosition().toPoint()))
                Finish(true);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonPress:
            // The button still reaches its widget, so Qt's own state of the button stays right.
            Finish(false);
            return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
                Finish(false);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void Finish(bool bStart) {
        m_bStart = bStart;
        m_loop.quit();
    }
    QRect m_rect;
    QEventLoop& m_loop;
};

Qt::DropActions ActionsOf(DWORD dwEffects) {
    Qt::DropActions actions;
    if (dwEffects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (dwEffects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (dwEffects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

DROPEFFECT EffectOf(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

constexpr int kDropWaitMs = 5000;

DROPEFFECT DragWithBridge(COleDataSource* pData, QWidget* pSource, DWORD dwEffects) {
    // The drag's data renders from this object while the drag runs; the object stays the caller's, so
    // the bridge lets go of it when the drag ends, before Qt deletes the bridge later.
    QPointer<orvole::CMimeBridge> pBridge =
        new orvole::CMimeBridge(std::shared_ptr<COleDataSource>(pData, [](COleDataSource*) {}), true);
    if (QWidget* pGrabber = QWidget::mouseGrabber())
        pGrabber->releaseMouse();
    auto* pDrag = new QDrag(pSource);
    pDrag->setMimeData(pBridge);
    const Qt::DropActions actions = ActionsOf(dwEffects);
    const Qt::DropAction action =
        pDrag->exec(actions, actions & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
    // The desktop's drag ends at the drop, before the target asks for the data; Qt keeps the drag until
    // the target says it is done. The drag here, as where these programs come from, ends only then, so
    // that the caller's source is still there to render. A target that never says so is waited for no
    // longer than the desktop waits for a selection. Without a drop nobody asks.
    if (pBridge && action != Qt::IgnoreAction) {
        QEventLoop loop;
        QObject::connect(pBridge, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(kDropWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (pBridge)
        pBridge->Detach();
    return EffectOf(action);
}

} // namespace

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource*) {
    if (!AfxAssertUIThread("COleDataSource::DoDragDrop"))
        return DROPEFFECT_NONE;
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!pApp || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return DROPEFFECT_NONE;
    const QPoint pointer = QCursor::pos();
    QRect rect;
    if (lpRectStartDrag) {
        rect = QRect(QPoint(lpRectStartDrag->left, lpRectStartDrag->top),
                     QPoint(lpRectStartDrag->right - 1, lpRectStartDrag->bottom - 1));
    } else {
        const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
        rect = QRect(pointer.x() - cx / 2, pointer.y() - cy / 2, cx, cy);
    }
    // The widget that holds the mouse is the drag's source.
    QPointer<QWidget> pSource = QWidget::mouseGrabber();
    if (!pSource)
        pSource = QApplication::widgetAt(pointer);
    if (!pSource)
        pSource = QApplication::activeWindow();
    if (!pSource)
        return DROPEFFECT_NONE;
    {
        QEventLoop loop;
        CStartWatch watch(rect, loop);
        pApp->installEventFilter(&watch);
        loop.exec();
        pApp->removeEventFilter(&watch);
        if (!watch.m_bStart || !pSource)
            return DROPEFFECT_NONE;
    }

    if (!m_delayed.empty())
        return DragWithBridge(this, pSource, dwEffects);
    auto pMime = std::make_unique<QMimeData>();
    if (auto it = m_data.find(CF_TEXT); it != m_data.end()) {
        const auto* p = static_cast<const char*>(GlobalLock(it->second));
        const std::string strText(p, strnlen(p, GlobalSize(it->second)));
        GlobalUnlock(it->second);
        pMime->setText(AfxToQString(strText.c_str()));
    }
    if (QWidget* pGrabber = QWidget::mouseGrabber())
        pGrabber->releaseMouse();
    auto* pDrag = new QDrag(pSource);
    pDrag->setMimeData(pMime.release());
    const Qt::DropActions actions = ActionsOf(dwEffects);
    const Qt::DropAction action =
        pDrag->exec(actions, actions & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
    return EffectOf(action);
}
