// CMainFrame: the gopher client's main frame.
#include "Tolvex/MainFrame.h"

IMPLEMENT_DYNCREATE(CMainFrame, CBaseFrame)

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;
