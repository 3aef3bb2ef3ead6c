// The little animation that the animated bar and the status bar show while a transfer runs.
#pragma once

#include <QBasicTimer>
#include <QWidget>

// Drawn in code: the program's AVI clips are not played here, so every clip looks the same.
class CAnimationWidget : public QWidget {
public:
    enum Picture { kBlank, kIdle, kRunning, kError };

    CAnimationWidget(int nSide, QWidget* pParent);

    void SetPicture(Picture nPicture);
    Picture GetPicture() const { return m_nPicture; }
    // Frames shown since the animation last started.
    int GetFrame() const { return m_nFrame; }

    QSize sizeHint() const override { return QSize(m_nSide, m_nSide); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    int m_nSide;
    Picture m_nPicture = kBlank;
    int m_nFrame = 0;
    QBasicTimer m_timer;
};
