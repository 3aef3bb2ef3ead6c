// COleDropTarget over Qt's drag events on the registered window's widget.
#include "platform/ole/OleDropTarget.h"

#include "platform/kernel/UiThread.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace {

// Turns Qt's drag events on a registered window's widget into calls of the target's virtual
// handlers, and their answers back into Qt drop actions. Register puts a filter object on the
// widget; for each drag event the filter finds the window again, wraps the MIME data and asks a
// handler. A drop is taken only when OnDragOver, asked once more at the drop point, gives an
// effect and OnDrop then returns TRUE. Revoke undoes the registration, and the destructor calls
// it.
DWORD KeyStateOf(const QDropEvent& event) {
    DWORD dwKeys = 0;
    if (event.buttons() & Qt::LeftButton)
        dwKeys |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        dwKeys |= MK_RBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        dwKeys |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        dwKeys |= MK_CONTROL;
    return dwKeys;
}

// An effect may hold several bits but Qt wants one action, so the first match wins: move, then
// copy, then link. DROPEFFECT_COPY | DROPEFFECT_MOVE thus gives MoveAction.
Qt::DropAction ActionOf(DROPEFFECT effect) {
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const {
    if (!m_pMime)
        return FALSE;
    switch (cfFormat) {
    case CF_TEXT:
        // Qt counts a list of files as text too; GDI's text is the plain text alone.
        return m_pMime->hasFormat("text/plain");
    case CF_HDROP:
        return m_pMime->hasUrls();
    default:
        return FALSE;
    }
}

class COleDropTarget::CFilter : public QObject {
public:
    CFilter(COleDropTarget* pTarget, QWidget* pWidget) : m_pTarget(pTarget), m_pWidget(pWidget) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pObject != m_pWidget)
            return false;
        switch (pEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types; the flag
            // picks the handler. Returning true keeps the event from the widget's own handlers.
            Answer(static_cast<QDragMoveEvent*>(pEvent), pEvent->type() == QEvent::DragEnter);
            return true;
        case QEvent::DragLeave:
            if (CWnd* pWnd = Window())
                m_pTarget->OnDragLeave(pWnd);
            return true;
        case QEvent::Drop: {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            CWnd* pWnd = Window();
            // The data object lives on the stack and borrows the event's MIME data, so a handler
            // must not keep the pointer after it returns.
            COleDataObject data(pDrop->mimeData());
            const CPoint point(pDrop->position().toPoint().x(), pDrop->position().toPoint().y());
            // The effect is worked out afresh for the drop's own point and keys, not remembered
            // from the last move. With no window it is 0, which leads to the refusal below.
            const DROPEFFECT effect =
                pWnd ? m_pTarget->OnDragOver(pWnd, &data, KeyStateOf(*pDrop), point) : 0;
            if (pWnd && effect != DROPEFFECT_NONE && m_pTarget->OnDrop(pWnd, &data, effect, point)) {
                pDrop->setDropAction(ActionOf(effect));
                pDrop->accept();
            } else {
                Refuse(pDrop);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Looked up anew for each event: the QPointer turns null once the widget is destroyed, and the
    // callers then skip the handlers.
    CWnd* Window() const {
        const HWND hWnd = m_pWidget ? HwndFromWidget(m_pWidget) : nullptr;
        return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
    }
    void Answer(QDragMoveEvent* pEvent, bool bEnter) {
        CWnd* pWnd = Window();
        COleDataObject data(pEvent->mimeData());
        const CPoint point(pEvent->position().toPoint().x(), pEvent->position().toPoint().y());
        DROPEFFECT effect = DROPEFFECT_NONE;
        if (pWnd)
            effect = bEnter ? m_pTarget->OnDragEnter(pWnd, &data, KeyStateOf(*pEvent), point)
                            : m_pTarget->OnDragOver(pWnd, &data, KeyStateOf(*pEvent), point);
        if (effect == DROPEFFECT_NONE) {
            Refuse(pEvent);
            return;
        }
        pEvent->setDropAction(ActionOf(effect));
        pEvent->accept();
    }
    // Refused here. Qt hands an event ignored by a child on to the parents that take drops, so with such
    // a window behind the event is taken with no action and goes no further; otherwise it is a plain no,
    // which the program that drags sees as one (a drag taken with no action counts as a copy on X11).
    void Refuse(QDropEvent* pEvent) const {
        pEvent->setDropAction(Qt::IgnoreAction);
        if (BehindTakesDrops())
            pEvent->accept();
        else
            pEvent->ignore();
    }
    // Climbs from the widget's parent up to and including the top-level window, where the walk
    // stops. A widget that is itself a window has nothing behind it and gives false at once.
    bool BehindTakesDrops() const {
        for (QWidget* p = m_pWidget && !m_pWidget->isWindow() ? m_pWidget->parentWidget() : nullptr; p;
             p = p->isWindow() ? nullptr : p->parentWidget())
            if (p->acceptDrops())
                return true;
        return false;
    }

    COleDropTarget* m_pTarget;
    QPointer<QWidget> m_pWidget;
};

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() {
    // A virtual call in a destructor runs this class's Revoke, not an override in a derived class.
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* pWnd) {
    if (!AfxAssertUIThread("COleDropTarget::Register") || m_pFilter || !pWnd || !pWnd->m_hWnd)
        return FALSE;
    QWidget* pWidget = WidgetFromHwnd(pWnd->m_hWnd);
    if (!pWidget)
        return FALSE;
    // The handle is kept rather than the widget, so that Revoke can look the widget up again and
    // cope with one that is gone.
    m_hWnd = pWnd->m_hWnd;
    pWidget->setAcceptDrops(true);
    m_pFilter = std::make_unique<CFilter>(this, pWidget);
    pWidget->installEventFilter(m_pFilter.get());
    return TRUE;
}

void COleDropTarget::Revoke() {
    // Makes a second call harmless, such as the destructor's after an explicit Revoke.
    if (!m_pFilter)
        return;
    if (QWidget* pWidget = WidgetFromHwnd(m_hWnd)) {
        pWidget->removeEventFilter(m_pFilter.get());
        pWidget->setAcceptDrops(false);
    }
    // Comes after the filter is taken off the widget; clearing the pointer also lets Register be
    // called again.
    m_pFilter.reset();
    m_hWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) {
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) {
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) {
    return FALSE;
}

void COleDropTarget::OnDragLeave(CWnd*) {}
