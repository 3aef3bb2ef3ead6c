// Drawing the transfer animation: a globe whose highlight turns while the animation runs.
#include "platform/suitelibs/AnimationWidget_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {
// Paints a globe in one of four states without image files. SetPicture chooses the state and runs
// the timer only for kRunning; each tick advances the frame and asks for a repaint, and paintEvent
// turns the frame into an angle. Twelve frames of 100 ms make one turn in 1.2 seconds.
const int kFrameMilliseconds = 100;
const int kFrames = 12;
} // namespace

CAnimationWidget::CAnimationWidget(int nSide, QWidget* pParent) : QWidget(pParent), m_nSide(nSide) {
    setFixedSize(nSide, nSide);
}

void CAnimationWidget::SetPicture(Picture nPicture) {
    // Setting the running picture again must not restart the turn from frame 0.
    if (nPicture == m_nPicture)
        return;
    m_nPicture = nPicture;
    if (nPicture == kRunning) {
        m_nFrame = 0;
        m_timer.start(kFrameMilliseconds, this);
    } else {
        m_timer.stop();
    }
    update();
}

void CAnimationWidget::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(pEvent);
        return;
    }
    ++m_nFrame;
    update();
}

void CAnimationWidget::paintEvent(QPaintEvent*) {
    if (m_nPicture == kBlank)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset so that the 1.2 wide outline is not cut off; a side of 28 leaves a 25 by 25 globe.
    const QRectF rc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool bError = m_nPicture == kError;
    painter.setPen(QPen(bError ? QColor(160, 30, 30) : QColor(30, 70, 140), 1.2));
    painter.setBrush(bError ? QColor(235, 120, 110) : QColor(120, 170, 230));
    painter.drawEllipse(rc);
    // Meridian and equator.
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(rc.left(), rc.center().y()), QPointF(rc.right(), rc.center().y()));
    painter.drawEllipse(rc.adjusted(rc.width() * 0.3, 0, -rc.width() * 0.3, 0));
    if (m_nPicture == kRunning) {
        painter.setPen(QPen(QColor(255, 210, 60), std::max(2.0, rc.width() / 8)));
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so the
        // minus sign turns clockwise: frame 13 is step 1, 1 * 30 * 16 = 480, drawn from -30
        // degrees.
        const int nStart = -(m_nFrame % kFrames) * (360 / kFrames) * 16;
        painter.drawArc(rc, nStart, 90 * 16);
    } else if (bError) {
        painter.setPen(QPen(Qt::white, std::max(1.5, rc.width() / 10)));
        const QRectF rcCross =
            rc.adjusted(rc.width() * 0.3, rc.height() * 0.3, -rc.width() * 0.3, -rc.height() * 0.3);
        painter.drawLine(rcCross.topLeft(), rcCross.bottomRight());
        painter.drawLine(rcCross.topRight(), rcCross.bottomLeft());
    }
}
