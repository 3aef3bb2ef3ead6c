// CWebFrame: the web browser's main frame, on the internet programs' base frame.
#pragma once

#include "framework/OleBase/BaseFrame.h"

class CWebFrame : public CBaseFrame {
    DECLARE_DYNCREATE(CWebFrame)

public:
    CWebFrame();
    ~CWebFrame() override;

    // The palette messages go to every descendant first, so the view and an item shown in place can
    // realise their palettes; then the frame handles the message as any other.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
