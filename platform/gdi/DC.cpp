// CDC and the device-context calls: memory DCs draw into their bitmap's QImage, painter DCs through
// the painter their creator holds.
#include "platform/gdi/DC.h"

#include "platform/gdi/GdiData.h"

#include <QPainter>

namespace {

// The 1x1 monochrome bitmap that a fresh memory DC holds.
HBITMAP StockBitmap() {
    // Made once, on first use, and shared by the memory DCs. The stock mark exempts it from the
    // rule that a bitmap sits in one DC at a time.
    static HBITMAP s_hStock = [] {
        HBITMAP h = CreateBitmap(1, 1, 1, 1, nullptr);
        LookupBitmap(h)->m_bStock = true;
        return h;
    }();
    return s_hStock;
}

// The image a DC's pixels live in: the selected bitmap, or the painter's image when it paints one.
QImage* TargetImage(CDcData& dc, std::shared_ptr<CBitmapData>& pHold) {
    if (dc.m_pPainter) {
        QPaintDevice* pDevice = dc.m_pPainter->device();
        // The device type check is what makes the cast valid. A painter on another kind of device
        // gives null, which sends SetPixel to the painter and makes GetPixel fail.
        return pDevice && pDevice->devType() == QInternal::Image ? static_cast<QImage*>(pDevice) : nullptr;
    }
    // The caller's pHold keeps the bitmap's data alive while it works with the raw image pointer;
    // it must not go out of scope before that pointer.
    pHold = LookupBitmap(dc.m_hBitmap);
    return pHold ? &pHold->m_image : nullptr;
}

// Selects a pen or a brush; the replaced handle, or null when h is neither.
HGDIOBJ SelectDrawingObject(CDcData& dc, HGDIOBJ h) {
    // The record's dynamic type decides which slot changes. Handle and record are replaced
    // together, so that the handle returned by the next selection belongs to the object that was
    // in use.
    std::shared_ptr<CGdiData> pData = CGdiHandleTable::Find(h);
    if (auto pPen = std::dynamic_pointer_cast<CPenData>(pData)) {
        HGDIOBJ hOld = dc.m_hPen;
        dc.m_hPen = static_cast<HPEN>(h);
        dc.m_pPen = std::move(pPen);
        return hOld;
    }
    if (auto pBrush = std::dynamic_pointer_cast<CBrushData>(pData)) {
        HGDIOBJ hOld = dc.m_hBrush;
        dc.m_hBrush = static_cast<HBRUSH>(h);
        dc.m_pBrush = std::move(pBrush);
        return hOld;
    }
    // Fonts are handled here as well, so null is left for bitmaps, other objects and unknown
    // handles.
    if (auto pFont = std::dynamic_pointer_cast<CFontData>(pData)) {
        HGDIOBJ hOld = dc.m_hFont;
        dc.m_hFont = static_cast<HFONT>(h);
        dc.m_pFont = std::move(pFont);
        return hOld;
    }
    return nullptr;
}

} // namespace

// The shared pointer keeps the DC's record alive for the caller, even if the handle is removed
// from the table meanwhile.
std::shared_ptr<CDcData> LookupDC(HDC hdc) {
    auto pDC = CGdiHandleTable::FindAs<CDcData>(hdc);
    if (!pDC)
        SetLastError(ERROR_INVALID_HANDLE);
    return pDC;
}

// Must run on a new DC before SelectObject is used on it: there, a null previous handle means "not
// a pen, brush or font", so an empty slot would be taken for a failed selection. The pen and brush
// are created once and shared by the DCs.
void SelectDefaultObjects(CDcData& dc) {
    static const HPEN s_hPen = [] {
        auto pPen = std::make_shared<CPenData>(1, RGB(0, 0, 0));
        pPen->m_bStock = true;
        return static_cast<HPEN>(CGdiHandleTable::Add(std::move(pPen)));
    }();
    static const HBRUSH s_hBrush = [] {
        auto pBrush = std::make_shared<CBrushData>(RGB(255, 255, 255));
        pBrush->m_bStock = true;
        return static_cast<HBRUSH>(CGdiHandleTable::Add(std::move(pBrush)));
    }();
    SelectDrawingObject(dc, s_hPen);
    SelectDrawingObject(dc, s_hBrush);
    SelectDrawingObject(dc, AfxDefaultGuiFont());
}

HDC CreateCompatibleDC(HDC hdc) {
    // The reference DC is only checked for validity; nothing is copied from it. Null is accepted
    // and skips the check.
    if (hdc && !LookupDC(hdc))
        return nullptr;
    auto pDC = std::make_shared<CDcData>();
    // Since this bitmap has a depth of 1, CreateCompatibleBitmap on a fresh memory DC gives a
    // monochrome bitmap. To get colour, ask with the DC that has a colour target.
    pDC->m_hBitmap = StockBitmap();
    SelectDefaultObjects(*pDC);
    return static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
}

// The DC keeps the bare pointer and does not take over the painter, which therefore has to outlive
// the drawing done through the DC.
HDC CreatePainterDC(QPainter* pPainter) {
    if (!pPainter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pDC = std::make_shared<CDcData>();
    pDC->m_pPainter = pPainter;
    SelectDefaultObjects(*pDC);
    return static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
}

BOOL DeleteDC(HDC hdc) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    // Frees the bitmap for selection into another DC. The stock bitmap carries no owner, so the
    // comparison leaves it alone.
    if (auto pBitmap = LookupBitmap(pDC->m_hBitmap); pBitmap && pBitmap->m_hSelectedInto == hdc)
        pBitmap->m_hSelectedInto = nullptr;
    CGdiHandleTable::Remove(hdc);
    return TRUE;
}

// Tries pen, brush and font first, then bitmap. The previous handle is returned so that the caller
// can select it back; null means that nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return nullptr;
    if (HGDIOBJ hOld = SelectDrawingObject(*pDC, h))
        return hOld;
    auto pBitmap = LookupBitmap(static_cast<HBITMAP>(h));
    // Only memory DCs hold bitmaps, and a bitmap sits in one DC at a time.
    if (!pDC || !pBitmap || pDC->m_pPainter || pDC->m_bWindowSurface ||
        (!pBitmap->m_bStock && pBitmap->m_hSelectedInto && pBitmap->m_hSelectedInto != hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP hOld = pDC->m_hBitmap;
    // The old bitmap is released before the new one is claimed. In this order, selecting the
    // bitmap that is already in the DC clears its owner and sets it again; the other way round it
    // would end up unowned.
    if (auto pOld = LookupBitmap(hOld); pOld && pOld->m_hSelectedInto == hdc)
        pOld->m_hSelectedInto = nullptr;
    // The stock bitmap never records an owner, so any number of memory DCs can hold it at once.
    if (!pBitmap->m_bStock)
        pBitmap->m_hSelectedInto = hdc;
    pDC->m_hBitmap = static_cast<HBITMAP>(h);
    return hOld;
}

// Returns the colour actually stored, which on a monochrome image is black or white, or
// CLR_INVALID when no pixel could be set.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return CLR_INVALID;
    // The caller's coordinates are logical; the bounds test and the image access below need device
    // pixels, so the mapping has to come first.
    const QPoint device = AfxLogicalToDevice(*pDC).map(QPointF(x, y)).toPoint();
    x = device.x();
    y = device.y();
    // Drops the high byte, so that the returned colour is a plain RGB value and can't be confused
    // with CLR_INVALID.
    color &= 0x00FFFFFFu;
    std::shared_ptr<CBitmapData> pHold;
    QImage* pImage = TargetImage(*pDC, pHold);
    if (pImage) {
        if (x < 0 || y < 0 || x >= pImage->width() || y >= pImage->height())
            return CLR_INVALID;
        if (pImage->depth() == 1) {
            // Monochrome: light colours become white, the rest black.
            bool bWhite = qGray(GetRValue(color), GetGValue(color), GetBValue(color)) >= 128;
            // The value is a colour table index, as CreateBitmap set it up. qGray weighs red,
            // green and blue 11:16:5 out of 32, so pure yellow (215) becomes white, while pure red
            // (87) and even pure green (127) become black.
            pImage->setPixel(x, y, bWhite ? 1 : 0);
            pDC->NoteDrawn();
            return bWhite ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
        pImage->setPixel(x, y, ColorFromColorRef(color).rgb());
        pDC->NoteDrawn();
        return color;
    }
    // Neither an image nor a painter: a memory DC whose bitmap can no longer be found.
    if (!pDC->m_pPainter)
        return CLR_INVALID;
    pDC->m_pPainter->setPen(ColorFromColorRef(color));
    pDC->m_pPainter->drawPoint(x, y);
    return color;
}

// Reading needs an image behind the DC. A painter on another device gives CLR_INVALID, as does a
// point outside the image, although SetPixel can still draw through such a painter.
COLORREF GetPixel(HDC hdc, int x, int y) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return CLR_INVALID;
    const QPoint device = AfxLogicalToDevice(*pDC).map(QPointF(x, y)).toPoint();
    x = device.x();
    y = device.y();
    std::shared_ptr<CBitmapData> pHold;
    QImage* pImage = TargetImage(*pDC, pHold);
    if (!pImage || x < 0 || y < 0 || x >= pImage->width() || y >= pImage->height())
        return CLR_INVALID;
    return ColorRefFromRgb(pImage->pixel(x, y));
}

// Returns the previous colour for the caller to restore, or CLR_INVALID when the handle is no DC.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return CLR_INVALID;
    COLORREF crOld = pDC->m_crText;
    pDC->m_crText = color;
    return crOld;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return CLR_INVALID;
    COLORREF crOld = pDC->m_crBk;
    pDC->m_crBk = color;
    return crOld;
}

COLORREF GetTextColor(HDC hdc) {
    auto pDC = LookupDC(hdc);
    return pDC ? pDC->m_crText : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
    auto pDC = LookupDC(hdc);
    return pDC ? pDC->m_crBk : CLR_INVALID;
}

CDC::~CDC() {
    // The wrappers stand for handles that this object does not own, so they are detached here
    // before the member vectors are destroyed.
    ReleaseWrappers();
    DeleteDC();
}

// Detaching comes before clearing, because a wrapper destroyed with its handle still attached
// would delete a GDI object that belongs to someone else. Pointers handed out earlier by
// SelectObject and SelectPalette are invalid afterwards.
void CDC::ReleaseWrappers() {
    for (auto& p : m_bitmapWrappers)
        p->Detach();
    for (auto& p : m_paletteWrappers)
        p->Detach();
    for (auto& p : m_penWrappers)
        p->Detach();
    for (auto& p : m_brushWrappers)
        p->Detach();
    for (auto& p : m_fontWrappers)
        p->Detach();
    m_bitmapWrappers.clear();
    m_paletteWrappers.clear();
    m_penWrappers.clear();
    m_brushWrappers.clear();
    m_fontWrappers.clear();
}

BOOL CDC::Attach(HDC hDC) {
    // Refusing null lets the creating calls pass their result straight in: a failed creation
    // becomes FALSE. A DC already held is not replaced; it has to be detached or deleted first.
    if (m_hDC || !hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

// Ownership passes to the caller, and the destructor will no longer delete the DC.
HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detaching first leaves m_hDC null, so a second call, or the destructor after an explicit
    // call, returns FALSE without touching the handle again.
    return ::DeleteDC(Detach());
}

// Gives a handle its class object. One wrapper is kept per handle, so switching back and forth
// between two pens does not make the list grow. The objects are allocated singly, so earlier
// pointers stay valid when the vector reallocates.
template <class T> T* CDC::Wrap(HGDIOBJ h, std::vector<std::unique_ptr<T>>& wrappers) {
    if (!h)
        return nullptr;
    for (auto& p : wrappers)
        if (p->m_hObject == h)
            return p.get();
    wrappers.push_back(std::make_unique<T>());
    wrappers.back()->Attach(h);
    return wrappers.back().get();
}

// The result is a wrapper owned by this CDC, not the CBitmap the caller once selected, though it
// carries the same handle. It is meant for selecting the old bitmap back and must not be deleted
// by the caller. Null means a null argument or a refused selection.
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    HGDIOBJ hOld = pBitmap ? ::SelectObject(m_hDC, pBitmap->m_hObject) : nullptr;
    return Wrap(hOld, m_bitmapWrappers);
}

CPen* CDC::SelectObject(CPen* pPen) {
    HGDIOBJ hOld = pPen ? ::SelectObject(m_hDC, pPen->m_hObject) : nullptr;
    return Wrap(hOld, m_penWrappers);
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    HGDIOBJ hOld = pBrush ? ::SelectObject(m_hDC, pBrush->m_hObject) : nullptr;
    return Wrap(hOld, m_brushWrappers);
}

CFont* CDC::SelectObject(CFont* pFont) {
    HGDIOBJ hOld = pFont ? ::SelectObject(m_hDC, pFont->m_hObject) : nullptr;
    return Wrap(hOld, m_fontWrappers);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    return ::SelectObject(m_hDC, hObject);
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
    if (!pPalette)
        return nullptr;
    HPALETTE hOld = ::SelectPalette(m_hDC, *pPalette, bForceBackground);
    // The previous palette follows the same ownership rule as the objects returned by
    // SelectObject.
    return Wrap(static_cast<HGDIOBJ>(hOld), m_paletteWrappers);
}

UINT CDC::RealizePalette() {
    return ::RealizePalette(m_hDC);
}

COLORREF CDC::GetNearestColor(COLORREF crColor) const {
    return ::GetNearestColor(m_hDC, crColor);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    return ::SetPixel(m_hDC, x, y, crColor);
}

COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    return ::SetTextColor(m_hDC, crColor);
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    return ::SetBkColor(m_hDC, crColor);
}

COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hDC);
}

COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hDC);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (pBrush)
        ::FillRect(m_hDC, lpRect, *pBrush);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor) {
    ::SetBkColor(m_hDC, crColor);
    // The background colour set just before stays in the DC after the fill, so a caller that needs
    // the old one must save and restore it.
    FillRectColour(m_hDC, lpRect, crColor);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor) {
    // The right and bottom edges are sums: x = 10 with cx = 5 gives left 10 and right 15.
    const RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, crColor);
}

CPoint CDC::MoveTo(int x, int y) {
    // Zeroed beforehand, so the result is (0, 0) and not stray memory if the call fails without
    // writing the old position. The origin and extent methods below do the same.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect) {
    // A null rectangle returns FALSE before its fields are read.
    return lpRect && ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
    return ::Polygon(m_hDC, lpPoints, nCount);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    // A null source DC is passed on as a null handle, as raster operations that use no source
    // allow.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

int CDC::SetMapMode(int nMapMode) {
    return ::SetMapMode(m_hDC, nMapMode);
}

int CDC::GetMapMode() const {
    return ::GetMapMode(m_hDC);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
    POINT point{0, 0};
    ::GetViewportOrgEx(m_hDC, &point);
    return CPoint(point);
}

CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
    POINT old{0, 0};
    ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const {
    POINT point{0, 0};
    ::GetWindowOrgEx(m_hDC, &point);
    return CPoint(point);
}

CSize CDC::SetWindowExt(int cx, int cy) {
    SIZE old{0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return CSize(old.cx, old.cy);
}

CSize CDC::GetWindowExt() const {
    SIZE size{0, 0};
    ::GetWindowExtEx(m_hDC, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::SetViewportExt(int cx, int cy) {
    SIZE old{0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return CSize(old.cx, old.cy);
}

CSize CDC::GetViewportExt() const {
    SIZE size{0, 0};
    ::GetViewportExtEx(m_hDC, &size);
    return CSize(size.cx, size.cy);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const {
    ::DPtoLP(m_hDC, lpPoints, nCount);
}

// A RECT is laid out as two POINTs, (left, top) and (right, bottom), hence the count of 2. The
// corners are mapped separately and not reordered, so with an axis that points the other way top
// can end up greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const {
    ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const {
    ::LPtoDP(m_hDC, lpPoints, nCount);
}

void CDC::LPtoDP(LPRECT lpRect) const {
    ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

int CDC::GetDeviceCaps(int nIndex) const {
    return ::GetDeviceCaps(m_hDC, nIndex);
}

int CDC::StartDoc(LPCTSTR lpszDocName) {
    // The first field must hold the structure's size. The null output name means that the job is
    // not redirected to a file.
    DOCINFO di{sizeof(DOCINFO), lpszDocName, nullptr, nullptr, 0};
    return ::StartDoc(m_hDC, &di);
}

int CDC::StartDoc(LPDOCINFO lpDocInfo) {
    return ::StartDoc(m_hDC, lpDocInfo);
}

// Pages belong inside a document: StartDoc, then StartPage and EndPage for each page, then EndDoc,
// or AbortDoc to give the job up.
int CDC::StartPage() {
    return ::StartPage(m_hDC);
}

int CDC::EndPage() {
    return ::EndPage(m_hDC);
}

int CDC::EndDoc() {
    return ::EndDoc(m_hDC);
}

int CDC::AbortDoc() {
    return ::AbortDoc(m_hDC);
}
