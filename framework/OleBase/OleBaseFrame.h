// COleBaseFrame: the frame that an internet program's document lives in while it is active in place in
// a container. A shell for now: in-place activation across processes comes later.
#pragma once

#include "platform/docview/FrameWnd.h"

class COleBaseFrame : public CFrameWnd {
    DECLARE_DYNCREATE(COleBaseFrame)

public:
    COleBaseFrame();
    ~COleBaseFrame() override;
};
