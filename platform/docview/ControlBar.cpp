// Control bars as QToolBar or QStatusBar children of the frame's QMainWindow, and the frame's docking.
#include "platform/docview/ControlBar.h"

#include "platform/kernel/Trace.h"
#include "platform/user/QtWindow.h"

#include <algorithm>

#include <QList>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QVariant>

namespace {

// The QMainWindow property that holds the sides where the frame lets bars dock.
const char* const kDockSidesProperty = "orvDockSides";

// Answers null for a null frame, and also for a frame whose window is gone or whose widget is not
// a QMainWindow, so callers need only this one check.
QMainWindow* MainWindowOf(CFrameWnd* pFrame) {
    return pFrame != nullptr ? qobject_cast<QMainWindow*>(WidgetFromHwnd(pFrame->GetSafeHwnd())) : nullptr;
}

// Border and tool-tip bits in dwStyle are ignored. A style without any CBRS_ALIGN_* bit gives an
// empty set, which EnableDocking reads as "not movable".
Qt::ToolBarAreas AreasOf(DWORD dwStyle) {
    Qt::ToolBarAreas areas;
    if (dwStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    return areas;
}

// Sides of the frame; a frame that never enabled docking keeps its bars at the top, as the class
// library keeps undocked bars where they were created.
DWORD FrameDockSides(QMainWindow* pMain) {
    // An unset property reads as 0, so AfxDockControlBar finds no common side and refuses until
    // AfxEnableFrameDocking has run on this frame.
    const QVariant value = pMain->property(kDockSidesProperty);
    return value.isValid() ? static_cast<DWORD>(value.toUInt()) : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() = default;

QWidget* CControlBar::GetBarWidget() const {
    return WidgetFromHwnd(GetSafeHwnd());
}

// The widget is made by the window class, so lpszClass decides which kind of bar results. The
// frame must have its window already, because both the parent handle and the QMainWindow come from
// it.
BOOL CControlBar::CreateBar(LPCSTR lpszClass, CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszTitle,
                            DWORD dwStyle, UINT nID) {
    QMainWindow* pMain = MainWindowOf(pDockFrame);
    if (pMain == nullptr) {
        TRACE("Control bar needs a frame window\n");
        return FALSE;
    }
    m_pDockFrame = pDockFrame;
    // Without an explicit owner, the docking frame also receives the commands and idle updates.
    m_pOwnerFrame = pOwnerFrame != nullptr ? pOwnerFrame : pDockFrame;
    m_dwStyle = dwStyle;
    // Created hidden and shown once it sits in the main window's layout.
    if (!CreateEx(0, lpszClass, lpszTitle, WS_CHILD, 0, 0, 0, 0, pDockFrame->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID))))
        return FALSE;
    QWidget* pWidget = GetBarWidget();
    if (auto* pStatus = qobject_cast<QStatusBar*>(pWidget)) {
        pMain->setStatusBar(pStatus);
    } else if (auto* pToolBar = qobject_cast<QToolBar*>(pWidget)) {
        // A new tool bar may only sit at the top until EnableDocking widens its sides.
        pToolBar->setAllowedAreas(Qt::TopToolBarArea);
        // The bottom is chosen only when it is asked for without the top. CBRS_BOTTOM goes to the
        // bottom, while CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT or no alignment at all goes to the top.
        pMain->addToolBar((dwStyle & CBRS_ALIGN_BOTTOM) && !(dwStyle & CBRS_ALIGN_TOP) ? Qt::BottomToolBarArea
                                                                                       : Qt::TopToolBarArea,
                          pToolBar);
    } else {
        // A class that yields neither a status bar nor a tool bar has no place in the layout, so
        // its window is destroyed again before failing.
        DestroyWindow();
        return FALSE;
    }
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    // Only the alignment bits are replaced; borders and tool-tip flags survive. For example 0x2810
    // (CBRS_TOP with CBRS_TOOLTIPS) enabled for CBRS_ALIGN_ANY becomes 0xF810. AfxDockControlBar
    // later reads these bits through GetBarStyle.
    m_dwStyle = (m_dwStyle & ~CBRS_ALIGN_ANY) | (dwDockStyle & CBRS_ALIGN_ANY);
    if (auto* pToolBar = qobject_cast<QToolBar*>(GetBarWidget())) {
        const Qt::ToolBarAreas areas = AreasOf(dwDockStyle);
        // With no side given, the bar is held at the top and can be neither dragged nor floated.
        pToolBar->setAllowedAreas(areas ? areas : Qt::TopToolBarArea);
        pToolBar->setMovable(areas != Qt::ToolBarAreas());
        pToolBar->setFloatable(areas != Qt::ToolBarAreas());
    }
}

BOOL CControlBar::IsVisible() const {
    QWidget* pWidget = GetBarWidget();
    // isHidden tells only whether the bar itself was hidden; isVisible would also be false while
    // the frame is not yet shown, and idle updates would be skipped.
    return pWidget != nullptr && !pWidget->isHidden();
}

// The base bar has no items to update; derived bars override this.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // Hidden bars are skipped, so their items stay stale until the first idle update after they
    // are shown. wParam carries the bDisableIfNoHndler flag.
    if (m_pOwnerFrame != nullptr && IsVisible())
        OnUpdateCmdUI(m_pOwnerFrame, static_cast<BOOL>(wParam));
    return 0;
}

// The docking frame is not owned but is used here, so the frame object must outlive its bars. A
// status bar skips the layout step and goes straight to the base handling.
void CControlBar::OnDestroy() {
    // The widget goes later; until then it must not take the place or the name of a new bar.
    if (auto* pToolBar = qobject_cast<QToolBar*>(GetBarWidget())) {
        if (QMainWindow* pMain = MainWindowOf(m_pDockFrame))
            pMain->removeToolBar(pToolBar);
        pToolBar->setObjectName(QString());
    }
    CWnd::OnDestroy();
}

void AfxEnableFrameDocking(CFrameWnd* pFrame, DWORD dwDockStyle) {
    if (QMainWindow* pMain = MainWindowOf(pFrame)) {
        // The mask drops CBRS_FLOAT_MULTI and other bits. Each call replaces the sides set before,
        // and bars already docked stay where they are.
        pMain->setProperty(kDockSidesProperty, static_cast<uint>(dwDockStyle & CBRS_ALIGN_ANY));
        pMain->setDockOptions(pMain->dockOptions() | QMainWindow::AllowNestedDocks);
    }
}

BOOL AfxDockControlBar(CFrameWnd* pFrame, CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    QMainWindow* pMain = MainWindowOf(pFrame);
    auto* pToolBar = pBar != nullptr ? qobject_cast<QToolBar*>(pBar->GetBarWidget()) : nullptr;
    if (pMain == nullptr || pToolBar == nullptr)
        return FALSE;
    // A side counts only if both the frame and the bar allow it. With a frame of 0xF000 and a bar
    // of 0x9000 (left and bottom), id 0 passes over the top and docks at the bottom, because the
    // table below is searched in its order.
    DWORD dwSides = FrameDockSides(pMain) & pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    static const struct {
        UINT nDockBarID;
        DWORD dwAlign;
        Qt::ToolBarArea area;
    } kSides[] = {
        {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, Qt::TopToolBarArea},
        {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, Qt::BottomToolBarArea},
        {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, Qt::LeftToolBarArea},
        {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, Qt::RightToolBarArea},
    };
    for (const auto& side : kSides) {
        const bool bWanted = nDockBarID == 0 ? (dwSides & side.dwAlign) != 0 : nDockBarID == side.nDockBarID;
        if (!bWanted)
            continue;
        // Only an explicit dock-bar id can fail here; with id 0 the wanted side was already tested
        // against dwSides.
        if ((dwSides & side.dwAlign) == 0) {
            TRACE("Bar cannot dock at side %X\n", nDockBarID);
            return FALSE;
        }
        // Remembered because joining the layout must not change whether the bar is shown; the
        // state is put back after addToolBar.
        const bool bHidden = pToolBar->isHidden();
        // A bar docked without a place starts a row of its own, as in the class library; a place keeps
        // it on the row that is there.
        if (lpRect == nullptr) {
            // findChildren searches the whole widget tree, so the test below also checks the
            // parent, leaving out tool bars nested inside views or other children. Floating bars
            // do not occupy a row either.
            const QList<QToolBar*> bars = pMain->findChildren<QToolBar*>();
            const bool bAreaUsed = std::any_of(bars.begin(), bars.end(), [&](QToolBar* pOther) {
                return pOther != pToolBar && pMain->toolBarArea(pOther) == side.area &&
                       !pOther->isFloating() && pOther->parentWidget() == pMain;
            });
            // A break is added only when another bar is docked there, otherwise the first bar
            // would be preceded by an empty row.
            if (bAreaUsed)
                pMain->addToolBarBreak(side.area);
        }
        pMain->addToolBar(side.area, pToolBar);
        pToolBar->setHidden(bHidden);
        return TRUE;
    }
    // Reached when id 0 finds no common side, or when the id is not in the table, such as
    // AFX_IDW_DOCKBAR_FLOAT.
    TRACE("Bar cannot dock at %X\n", nDockBarID);
    return FALSE;
}
