// CMainFrame: the gopher client's main frame, on the internet programs' base frame.
#pragma once

#include "framework/OleBase/BaseFrame.h"

class CMainFrame : public CBaseFrame {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;
};
