// COleFrame: the gopher client's in-place frame.
#include "Tolvex/OleFrame.h"

IMPLEMENT_DYNCREATE(COleFrame, COleBaseFrame)

COleFrame::COleFrame() = default;

COleFrame::~COleFrame() = default;
