// CXbmImageElement: the cache lookup, the bitmap the parse paints, the drawing.
#include "WEB/XbmImageElement.h"

#include "WEB/BitmapCache.h"
#include "WEB/ElementDC.h"
#include "WEB/WebObject.h"
#include "platform/gdi/DC.h"
#include "platform/user/WinUser.h"

// Turns X bitmap text into a GDI bitmap and draws it at its owner's place. A bitmap found in the
// cache is used at once and the parser is marked done. Otherwise each arrival of data runs the
// parser, which calls back to make the bitmap and to blacken pixels through a memory DC that
// exists only during that run. Once the data is complete, a fully parsed bitmap is offered to the
// cache. Drawing and bounds take their size from the parser, so nothing is drawn before it is
// known.
CXbmImageElement::CXbmImageElement(CWebObject* pOwner) : CPageElement(pOwner), m_parser(this) {
    HBITMAP hBitmap = pOwner && pOwner->GetUrl() ? g_bitmapCache.Lookup(*pOwner->GetUrl()) : nullptr;
    if (!hBitmap)
        return;
    pOwner->m_bFromCache = TRUE;
    m_hBitmap = hBitmap;
    // Keeps OnDataArrived from parsing over this bitmap and OnDataComplete from adding it a second
    // time.
    m_bInCache = TRUE;
    m_bComplete = TRUE;
    m_parser.SetDone();
    BITMAP bm{};
    GetObject(hBitmap, sizeof(bm), &bm);
    m_parser.SetSize(bm.bmWidth, bm.bmHeight);
    if (m_hWnd && IsWindow(m_hWnd))
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

CXbmImageElement::~CXbmImageElement() {
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

BOOL CXbmImageElement::OnXbmSize(int nWidth, int nHeight) {
    m_hBitmap = CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
    if (!m_hBitmap)
        return FALSE;
    // The size turns up in the middle of a parse, so the new bitmap goes into the DC already open;
    // OnDataArrived takes it out again.
    m_hParseOld = SelectObject(m_hParseDC, m_hBitmap);
    const RECT all = {0, 0, nWidth, nHeight};
    // Only set bits are painted later, so clear bits keep this button-face colour. A system colour
    // is passed as a brush by its index plus one.
    FillRect(m_hParseDC, &all, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    if (m_hWnd && IsWindow(m_hWnd))
        InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
}

void CXbmImageElement::OnXbmPixel(int x, int y) {
    SetPixel(m_hParseDC, x, y, RGB(0, 0, 0));
}

void CXbmImageElement::OnDataArrived() {
    if (m_bInCache || !m_pOwner || !m_pOwner->GetBody())
        return;
    m_hParseDC = CreateCompatibleDC(nullptr);
    // Null until the size has been read; on later arrivals the bitmap is selected again so that
    // painting goes on where it stopped.
    m_hParseOld = m_hBitmap ? SelectObject(m_hParseDC, m_hBitmap) : nullptr;
    m_parser.Parse(m_pOwner->GetBody(), m_pOwner->GetBodyLength());
    // The bitmap leaves the DC, so that it can be drawn and cached.
    if (m_hParseOld)
        SelectObject(m_hParseDC, m_hParseOld);
    DeleteDC(m_hParseDC);
    m_hParseDC = nullptr;
    m_hParseOld = nullptr;
    if (m_pOwner->m_bPlaced)
        Draw(nullptr);
}

void CXbmImageElement::OnDataComplete() {
    m_bComplete = TRUE;
    // Only a whole bitmap may stand for its URL on later pages.
    if (!m_bInCache && m_hBitmap && m_parser.IsDone() && m_pOwner && m_pOwner->GetUrl())
        m_bInCache = g_bitmapCache.Add(*m_pOwner->GetUrl(), m_hBitmap, nullptr);
}

BOOL CXbmImageElement::Draw(CDC* pDC) {
    if (!m_parser.HasSize() || !m_hBitmap || !m_pOwner || !m_pOwner->m_bPlaced)
        return FALSE;
    CElementDC dc(pDC);
    CDC* pTarget = dc.GetDC();
    if (!pTarget)
        return FALSE;
    HDC hMemDC = CreateCompatibleDC(pTarget->GetSafeHdc());
    HGDIOBJ hOld = SelectObject(hMemDC, m_hBitmap);
    const int nScrollY = dc.GetScrollY();
    BitBlt(pTarget->GetSafeHdc(), m_pOwner->m_x, m_pOwner->m_y - nScrollY, m_parser.GetWidth(),
           m_parser.GetHeight(), hMemDC, 0, 0, SRCCOPY);
    SelectObject(hMemDC, hOld);
    DeleteDC(hMemDC);
    return TRUE;
}

int CXbmImageElement::Advance(int* px, int*) {
    if (px && m_parser.HasSize())
        *px += m_parser.GetWidth();
    return px ? *px : 0;
}

int CXbmImageElement::GetBounds(CRect* pRect) {
    if (!pRect || !m_pOwner)
        return 0;
    const int x = m_pOwner->m_x, y = m_pOwner->m_y;
    if (m_parser.HasSize())
        pRect->SetRect(x, y, x + m_parser.GetWidth(), y + m_parser.GetHeight());
    else
        pRect->SetRect(x, y, x, y);
    return pRect->right;
}

BOOL CXbmImageElement::IsSizePending() {
    // A failed parse without a size will never give one, so it must not count as pending.
    return !m_parser.IsFailed() && !m_parser.HasSize();
}
