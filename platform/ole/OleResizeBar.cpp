// COleResizeBar: its border drawn in GDI, the handle hit test, and the drag that asks the server document
// for a new place.
#include "platform/ole/OleResizeBar.h"

#include "platform/ole/OleIPFrameWnd.h"
#include "platform/ole/OleServerDoc.h"
#include "platform/user/PaintDC.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QWidget>

#include <algorithm>

IMPLEMENT_DYNAMIC(COleResizeBar, CWnd)

BEGIN_MESSAGE_MAP(COleResizeBar, CWnd)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// The edges a handle holds, clockwise from the top left.
struct CHandleEdges {
    bool bLeft, bTop, bRight, bBottom;
};
constexpr CHandleEdges kEdges[8] = {
    {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
    {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
    {true, false, false, true},  {true, false, false, false},
};

} // namespace

COleResizeBar::COleResizeBar() = default;

COleResizeBar::~COleResizeBar() = default;

BOOL COleResizeBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    CRect rect(0, 0, 0, 0);
    if (pParentWnd && pParentWnd->m_hWnd)
        pParentWnd->GetClientRect(&rect);
    return CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

int COleResizeBar::GetBorderWidth() {
    return 6;
}

CRect COleResizeBar::HandleRect(int nHandle) const {
    CRect client;
    GetClientRect(&client);
    const int n = GetBorderWidth();
    const int xs[3] = {client.left, (client.left + client.right - n) / 2, client.right - n};
    const int ys[3] = {client.top, (client.top + client.bottom - n) / 2, client.bottom - n};
    // Column and row of each handle, clockwise from the top left.
    static constexpr int kColumn[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int kRow[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    return CRect(xs[kColumn[nHandle]], ys[kRow[nHandle]], xs[kColumn[nHandle]] + n, ys[kRow[nHandle]] + n);
}

int COleResizeBar::HitTestHandle(CPoint point) const {
    for (int i = 0; i < 8; ++i)
        if (HandleRect(i).PtInRect(point))
            return i;
    return -1;
}

CRect COleResizeBar::MovedRect(int nHandle, CSize offset) const {
    CRect rect;
    GetClientRect(&rect);
    if (nHandle < 0 || nHandle >= 8)
        return rect;
    // The border and a little of the object stay, however far the handle goes.
    const int nSmallest = 3 * GetBorderWidth();
    const CHandleEdges& edges = kEdges[nHandle];
    if (edges.bLeft)
        rect.left = std::min(rect.left + offset.cx, rect.right - nSmallest);
    if (edges.bRight)
        rect.right = std::max(rect.right + offset.cx, rect.left + nSmallest);
    if (edges.bTop)
        rect.top = std::min(rect.top + offset.cy, rect.bottom - nSmallest);
    if (edges.bBottom)
        rect.bottom = std::max(rect.bottom + offset.cy, rect.top + nSmallest);
    return rect;
}

CRect COleResizeBar::RequestedPlace(int nHandle, CSize offset) const {
    CRect now;
    GetClientRect(&now);
    const CRect moved = MovedRect(nHandle, offset);
    CRect window(0, 0, now.Width(), now.Height());
    // The window as Qt has it: held in another program's window, its "frame" would be that window.
    QWidget* pBar = WidgetFromHwnd(m_hWnd);
    if (QWidget* pWindow = pBar ? pBar->window() : nullptr)
        window = CRect(0, 0, pWindow->width(), pWindow->height());
    // Each edge of the window moves as the bar's edge moved.
    return CRect(window.left + moved.left - now.left, window.top + moved.top - now.top,
                 window.right + moved.right - now.right, window.bottom + moved.bottom - now.bottom);
}

void COleResizeBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int n = GetBorderWidth();
    const COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    // The ring is hatched with diagonal lines; what lies inside it is the frame's pane.
    dc.FillSolidRect(client.left, client.top, client.Width(), n, RGB(255, 255, 255));
    dc.FillSolidRect(client.left, client.bottom - n, client.Width(), n, RGB(255, 255, 255));
    dc.FillSolidRect(client.left, client.top, n, client.Height(), RGB(255, 255, 255));
    dc.FillSolidRect(client.right - n, client.top, n, client.Height(), RGB(255, 255, 255));
    for (int y = client.top; y < client.bottom; ++y) {
        const bool bRow = y < client.top + n || y >= client.bottom - n;
        for (int x = client.left; x < client.right; ++x) {
            if (!bRow && x >= client.left + n && x < client.right - n) {
                x = client.right - n - 1;
                continue;
            }
            if ((x + y) % 4 == 0)
                dc.SetPixel(x, y, crShadow);
        }
    }
    for (int i = 0; i < 8; ++i)
        dc.FillSolidRect(HandleRect(i), RGB(0, 0, 0));
}

BOOL COleResizeBar::ShowCursorAt(CPoint point) {
    // Each handle shows the way it sizes, clockwise from the top left.
    static const LPCSTR kCursors[8] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE,
                                       IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE};
    const int nHandle = m_nTracking >= 0 ? m_nTracking : HitTestHandle(point);
    ::SetCursor(::LoadCursor(nullptr, nHandle >= 0 ? kCursors[nHandle] : IDC_ARROW));
    return nHandle >= 0;
}

BOOL COleResizeBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // The cursor is asked for before the move that brings the point: the last point stands for it, and
    // the move itself puts the cursor right.
    if (ShowCursorAt(m_ptLast))
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void COleResizeBar::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
    m_nTracking = HitTestHandle(point);
    if (m_nTracking < 0)
        return;
    m_ptStart = point;
    ClientToScreen(&m_ptStart);
    SetCapture();
}

void COleResizeBar::OnMouseMove(UINT /*nFlags*/, CPoint point) {
    m_ptLast = point;
    ShowCursorAt(point);
}

void COleResizeBar::OnLButtonUp(UINT /*nFlags*/, CPoint point) {
    if (m_nTracking < 0)
        return;
    const int nHandle = m_nTracking;
    m_nTracking = -1;
    ::ReleaseCapture();
    ClientToScreen(&point);
    const CSize offset(point.x - m_ptStart.x, point.y - m_ptStart.y);
    if (offset.cx == 0 && offset.cy == 0)
        return;
    const CRect rect = RequestedPlace(nHandle, offset);
    // The container decides the object's place; the server document asks it.
    auto* pFrame = dynamic_cast<COleIPFrameWnd*>(GetParent());
    if (pFrame && pFrame->m_pInPlaceDoc)
        pFrame->m_pInPlaceDoc->RequestPositionChange(&rect);
}
