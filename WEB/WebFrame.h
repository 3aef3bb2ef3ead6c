// CWebFrame: the web browser's main frame, on the internet programs' base frame.
#pragma once

#include "framework/OleBase/BaseFrame.h"

class CWebFrame : public CBaseFrame {
    DECLARE_DYNCREATE(CWebFrame)

public:
    CWebFrame();
    ~CWebFrame() override;
};
