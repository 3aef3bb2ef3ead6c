// CWebFrame: the web browser's main frame. A shell for now, which the browser's frame grows into.
#pragma once

#include "platform/user/FrameWnd.h"

class CWebFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CWebFrame)

public:
    CWebFrame();
    ~CWebFrame() override;
};
