// CWebFrame: the web browser's main frame.
#include "WEB/WebFrame.h"

IMPLEMENT_DYNCREATE(CWebFrame, CFrameWnd)

CWebFrame::CWebFrame() = default;

CWebFrame::~CWebFrame() = default;
