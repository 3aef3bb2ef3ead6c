// COleBaseFrame: the in-place frame of the internet programs.
#include "framework/OleBase/OleBaseFrame.h"

IMPLEMENT_DYNCREATE(COleBaseFrame, CFrameWnd)

COleBaseFrame::COleBaseFrame() = default;

COleBaseFrame::~COleBaseFrame() = default;
