// COleFrame: the frame of a gopher directory active in place in a container.
#pragma once

#include "framework/OleBase/OleBaseFrame.h"

class COleFrame : public COleBaseFrame {
    DECLARE_DYNCREATE(COleFrame)

public:
    COleFrame();
    ~COleFrame() override;
};
