// CWSStatusBar: the status-bar library's status bar, with a progress pane and an animation pane.
#pragma once

#include "platform/docview/StatusBar.h"

class CAnimationWidget;
class CWSStatusBar;
class QProgressBar;

// The status bar's animation part. The frames and documents give it, in this order, a text, a
// progress range, a position and a mode:
//   mode 0: nothing is shown; 3: the idle picture; 6: the error picture; 1, 2, 4, 5 and 7 (connecting,
//   connected, receiving, sending, waiting): the animation runs; other modes show the idle picture.
// The second argument of the mode is kept and not shown. The progress pane shows the position while the
// range is not empty (high above low); the text is the animation pane's tool tip.
class CStatusAnimation {
public:
    explicit CStatusAnimation(CWSStatusBar* pBar) : m_pBar(pBar) {}

    void SetText(LPCSTR lpszText);
    void SetRange(int nLow, int nHigh);
    void SetPos(int nPos);
    void SetMode(int nMode, int nArg);

    CString GetText() const { return m_strText; }
    int GetLow() const { return m_nLow; }
    int GetHigh() const { return m_nHigh; }
    int GetPos() const { return m_nPos; }
    int GetMode() const { return m_nMode; }
    int GetModeArg() const { return m_nModeArg; }
    BOOL IsAnimating() const;
    BOOL IsProgressShown() const;

private:
    friend class CWSStatusBar;
    void Apply();

    CWSStatusBar* m_pBar;
    CString m_strText;
    int m_nLow = 0;
    int m_nHigh = 0;
    int m_nPos = 0;
    int m_nMode = 0;
    int m_nModeArg = 0;
};

class CWSStatusBar : public CStatusBar {
public:
    CWSStatusBar();
    ~CWSStatusBar() override;

    // The panes that hold the progress indicator and the animation (-1: none).
    void SetProgIndex(int nIndex);
    void SetAVIIndex(int nIndex);
    int GetProgIndex() const { return m_nProgIndex; }
    int GetAVIIndex() const { return m_nAVIIndex; }

    CStatusAnimation& GetAnimation() { return m_animation; }
    const CStatusAnimation& GetAnimation() const { return m_animation; }

protected:
    void OnPanesChanged() override;

private:
    friend class CStatusAnimation;
    void PlaceWidgets();

    int m_nProgIndex = -1;
    int m_nAVIIndex = -1;
    CStatusAnimation m_animation;
    QProgressBar* m_pProgress = nullptr;       // owned by its pane
    CAnimationWidget* m_pAnimWidget = nullptr; // owned by its pane
};
