// CWebFrame: the web browser's main frame.
#include "WEB/WebFrame.h"

IMPLEMENT_DYNCREATE(CWebFrame, CBaseFrame)

CWebFrame::CWebFrame() = default;

CWebFrame::~CWebFrame() = default;
