// The mapping of a DC (mode, window and viewport), its device capabilities, and printer DCs with their jobs.
#include "platform/gdi/GdiData.h"
#include "platform/kernel/Path.h"
#include "platform/qtbase/QtText.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace {

// The primary screen's size in pixels, or a common one without a display.
QSize ScreenSize() {
    // The cast is null when there is no application object or only a console one, so the screen is
    // queried just under a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* pScreen = QGuiApplication::primaryScreen())
            return pScreen->size();
    return QSize(1024, 768);
}

// The page rectangle is the printable area and the paper rectangle the whole sheet, both in pixels
// at the printer's resolution.
int PrinterCaps(QPrinter& printer, int index) {
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const int nResolution = printer.resolution();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZRES:
        return page.width();
    case VERTRES:
        return page.height();
    case HORZSIZE:
        // Pixels to millimetres in whole numbers: 25.4 mm per inch is written as 254 / 10. At 600
        // dpi, 4800 pixels give 4800 * 254 / 6000 = 203, the fraction dropped. A resolution of 0
        // would divide by zero, hence the test.
        return nResolution > 0 ? page.width() * 254 / (nResolution * 10) : 0;
    case VERTSIZE:
        return nResolution > 0 ? page.height() * 254 / (nResolution * 10) : 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return nResolution;
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        // The unprintable margin: how far the printable area starts in from the sheet's edge.
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // GDI reports -1 for devices with more than 8 bits per pixel, which have no colour table
        // to count.
        return -1;
    default:
        return 0;
    }
}

int DisplayCaps(int index) {
    const QSize screen = ScreenSize();
    const int nDpi = AfxScreenLogPixels();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case HORZSIZE:
        // The same conversion as for printers: 1920 pixels at 96 dpi give 1920 * 254 / 960 = 508
        // mm.
        return screen.width() * 254 / (nDpi * 10);
    case VERTSIZE:
        return screen.height() * 254 / (nDpi * 10);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return nDpi;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    default:
        return 0;
    }
}

// Gate for the job calls: a DC without a printer sets ERROR_INVALID_HANDLE and gives null, so
// callers may use m_pPrinter once the result is not null.
std::shared_ptr<CDcData> PrinterDC(HDC hdc) {
    auto pDC = LookupDC(hdc);
    if (pDC && !pDC->m_pPrinter) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return pDC;
}

// Shared by all printer DCs and atomic, so jobs started on different threads get different
// numbers. It starts at 1 because StartDoc reports success with a positive value.
std::atomic<int> g_nNextJob{1};

} // namespace

namespace {

int CapsOf(const CDcData& dc, int index) {
    return dc.m_pPrinter ? PrinterCaps(*dc.m_pPrinter, index) : DisplayCaps(index);
}

// Logical units per inch of the fixed modes, 0 for the others.
int UnitsPerInch(int nMode) {
    // One unit is 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch or 1/1440 inch, in the order of the
    // cases.
    switch (nMode) {
    case MM_LOMETRIC:
        return 254;
    case MM_HIMETRIC:
        return 2540;
    case MM_LOENGLISH:
        return 100;
    case MM_HIENGLISH:
        return 1000;
    case MM_TWIPS:
        return 1440;
    default:
        return 0;
    }
}

// MM_ISOTROPIC keeps one scale on both axes: the viewport extent gives up what the other axis lacks.
void FitIsotropic(CDcData& dc) {
    // The axis with the larger scale is cut to the smaller one, and its sign is kept so that a
    // flipped axis stays flipped. Window 100 x 100 with viewport 200 x 50 has scales 2 and 0.5, so
    // the viewport becomes 50 x 50. The window extents are divisors and must not be 0.
    const SIZE& we = dc.m_sizeWindowExt;
    SIZE& ve = dc.m_sizeViewportExt;
    const double sx = std::abs(static_cast<double>(ve.cx) / we.cx);
    const double sy = std::abs(static_cast<double>(ve.cy) / we.cy);
    if (sx > sy)
        ve.cx = (ve.cx < 0 ? -1 : 1) * static_cast<LONG>(std::lround(std::abs(we.cx) * sy));
    else if (sy > sx)
        ve.cy = (ve.cy < 0 ? -1 : 1) * static_cast<LONG>(std::lround(std::abs(we.cy) * sx));
}

// Only these two modes let callers choose the extents; in the others SetMapMode fixes them.
bool ScalesFreely(const CDcData& dc) {
    return dc.m_nMapMode == MM_ISOTROPIC || dc.m_nMapMode == MM_ANISOTROPIC;
}

// The member pointer picks the field, so one body serves the getters of both origins and both
// extents. It fails on a null output pointer.
template <class T> BOOL GetValue(HDC hdc, T CDcData::*pMember, T* pOut) {
    auto pDC = LookupDC(hdc);
    if (!pDC || !pOut)
        return FALSE;
    *pOut = (*pDC).*pMember;
    return TRUE;
}

// The old origin goes to lppt, which may be null, before the new one is stored. With bOffset, x
// and y are added to the old origin instead of replacing it.
BOOL SetOrigin(HDC hdc, POINT CDcData::*pMember, int x, int y, bool bOffset, LPPOINT lppt) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    POINT& origin = (*pDC).*pMember;
    if (lppt)
        *lppt = origin;
    origin = bOffset ? POINT{origin.x + x, origin.y + y} : POINT{x, y};
    return TRUE;
}

BOOL SetExtent(HDC hdc, SIZE CDcData::*pMember, int cx, int cy, LPSIZE lpsz) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (lpsz)
        *lpsz = (*pDC).*pMember;
    // Modes with fixed extents ignore the request but still report success, and the caller has
    // already received the current extent.
    if (!ScalesFreely(*pDC))
        return TRUE;
    // A zero window extent would be a divisor in the mapping, and a zero viewport extent would
    // leave it without an inverse.
    if (cx == 0 || cy == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    (*pDC).*pMember = SIZE{cx, cy};
    // Refitting follows a change to either extent but adjusts only the viewport, and only
    // downwards. Callers should therefore set the window extent first: a viewport set earlier may
    // already have been cut to fit the old window.
    if (pDC->m_nMapMode == MM_ISOTROPIC)
        FitIsotropic(*pDC);
    return TRUE;
}

// Converts the points in place. A null array is accepted when there is nothing to convert.
BOOL MapPoints(HDC hdc, LPPOINT lppt, int c, bool bToDevice) {
    auto pDC = LookupDC(hdc);
    if (!pDC || (!lppt && c > 0))
        return FALSE;
    QTransform transform = AfxLogicalToDevice(*pDC);
    // Device to logical is the inverse of the one mapping, so both directions stay in step.
    // Without an inverse the points are left untouched.
    if (!bToDevice) {
        bool bInvertible = false;
        transform = transform.inverted(&bInvertible);
        if (!bInvertible)
            return FALSE;
    }
    for (int i = 0; i < c; ++i) {
        const QPointF point = transform.map(QPointF(lppt[i].x, lppt[i].y));
        // Rounds to the nearest unit, halves away from zero, so a round trip can lose precision
        // when the mapping scales.
        lppt[i] = POINT{static_cast<LONG>(std::lround(point.x())), static_cast<LONG>(std::lround(point.y()))};
    }
    return TRUE;
}

} // namespace

// Computes device = (logical - window origin) * scale + viewport origin, with the constant parts
// folded into the translation. With scale 2, window origin 10 and viewport origin 100, the
// translation is 80 and logical 15 lands on 110. A zero window extent counts as scale 1.
QTransform AfxLogicalToDevice(const CDcData& dc) {
    const SIZE& we = dc.m_sizeWindowExt;
    const SIZE& ve = dc.m_sizeViewportExt;
    const double sx = we.cx ? static_cast<double>(ve.cx) / we.cx : 1.0;
    const double sy = we.cy ? static_cast<double>(ve.cy) / we.cy : 1.0;
    return QTransform(sx, 0, 0, sy, dc.m_ptViewportOrg.x - dc.m_ptWindowOrg.x * sx,
                      dc.m_ptViewportOrg.y - dc.m_ptWindowOrg.y * sy);
}

// Returns the previous mode, or 0 on failure, which is no valid mode. The origins are kept.
int SetMapMode(HDC hdc, int iMode) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return 0;
    if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int nOld = pDC->m_nMapMode;
    pDC->m_nMapMode = iMode;
    // MM_ISOTROPIC starts from the MM_LOMETRIC extents until the caller sets its own.
    // MM_ANISOTROPIC yields 0 here and so keeps the extents of the mode before it.
    const int nUnits = UnitsPerInch(iMode == MM_ISOTROPIC ? MM_LOMETRIC : iMode);
    if (iMode == MM_TEXT) {
        pDC->m_sizeWindowExt = SIZE{1, 1};
        pDC->m_sizeViewportExt = SIZE{1, 1};
    } else if (nUnits > 0) {
        pDC->m_sizeWindowExt = SIZE{nUnits, nUnits};
        // One inch of units maps to one inch of pixels: MM_LOMETRIC at 96 dpi has window 254 and
        // viewport 96 by -96. The minus sign makes y grow upwards.
        pDC->m_sizeViewportExt = SIZE{CapsOf(*pDC, LOGPIXELSX), -CapsOf(*pDC, LOGPIXELSY)};
    }
    return nOld;
}

int GetMapMode(HDC hdc) {
    auto pDC = LookupDC(hdc);
    return pDC ? pDC->m_nMapMode : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetOrigin(hdc, &CDcData::m_ptViewportOrg, x, y, false, lppt);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
    return GetValue(hdc, &CDcData::m_ptViewportOrg, lppoint);
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetOrigin(hdc, &CDcData::m_ptViewportOrg, x, y, true, lppt);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetOrigin(hdc, &CDcData::m_ptWindowOrg, x, y, false, lppt);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
    return GetValue(hdc, &CDcData::m_ptWindowOrg, lppoint);
}

BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetOrigin(hdc, &CDcData::m_ptWindowOrg, x, y, true, lppt);
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    return SetExtent(hdc, &CDcData::m_sizeWindowExt, x, y, lpsz);
}

BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
    return GetValue(hdc, &CDcData::m_sizeWindowExt, lpsize);
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    return SetExtent(hdc, &CDcData::m_sizeViewportExt, x, y, lpsz);
}

BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
    return GetValue(hdc, &CDcData::m_sizeViewportExt, lpsize);
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    return MapPoints(hdc, lppt, c, false);
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    return MapPoints(hdc, lppt, c, true);
}

int GetDeviceCaps(HDC hdc, int index) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return 0;
    if (pDC->m_pPrinter)
        return PrinterCaps(*pDC->m_pPrinter, index);
    return DisplayCaps(index);
}

// Takes ownership of the printer. The DC has no painter until StartDoc opens one.
HDC AfxCreatePrinterDC(std::unique_ptr<QPrinter> pPrinter) {
    if (!pPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pDC = std::make_shared<CDcData>();
    pDC->m_pPrinter = std::move(pPrinter);
    SelectDefaultObjects(*pDC);
    return static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
}

// The DC keeps ownership, so the pointer is good only as long as the DC lives.
QPrinter* AfxPrinterOfDC(HDC hdc) {
    auto pDC = CGdiHandleTable::FindAs<CDcData>(hdc);
    return pDC ? pDC->m_pPrinter.get() : nullptr;
}

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
    auto pDC = PrinterDC(hdc);
    // A DC runs one job at a time; a second StartDoc fails until EndDoc or AbortDoc.
    if (!pDC || pDC->m_bDocStarted)
        return SP_ERROR;
    QPrinter& printer = *pDC->m_pPrinter;
    if (lpdi && lpdi->lpszDocName)
        printer.setDocName(AfxToQString(lpdi->lpszDocName));
    // An output name sends the job to a PDF file at the converted host path. This must be set
    // before the painter begins on the printer.
    if (lpdi && lpdi->lpszOutput && *lpdi->lpszOutput) {
        std::string strHost;
        if (!AfxHostPath(lpdi->lpszOutput, strHost))
            return SP_ERROR;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(strHost));
    }
    auto pPainter = std::make_unique<QPainter>();
    if (!pPainter->begin(&printer)) {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    // Stored only after begin succeeded, so a failed start leaves the DC without a job.
    // m_pOwnedPainter owns the painter; m_pPainter is the pointer the drawing calls use.
    pDC->m_pOwnedPainter = std::move(pPainter);
    pDC->m_pPainter = pDC->m_pOwnedPainter.get();
    pDC->m_bDocStarted = true;
    pDC->m_nPagesStarted = 0;
    return g_nNextJob++;
}

int StartPage(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    if (!pDC || !pDC->m_bDocStarted)
        return SP_ERROR;
    // The job opens on its first page; every later page is a new one.
    if (pDC->m_nPagesStarted > 0 && !pDC->m_pPrinter->newPage())
        return SP_ERROR;
    ++pDC->m_nPagesStarted;
    return 1;
}

// Only checks that a page is open. The page break waits for the next StartPage, so the last page
// is not followed by a blank one.
int EndPage(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    return pDC && pDC->m_bDocStarted && pDC->m_nPagesStarted > 0 ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    if (!pDC || !pDC->m_bDocStarted)
        return SP_ERROR;
    // The job is closed even if end() fails; the failure shows only in the result. The printer
    // stays with the DC for another StartDoc.
    const bool bEnded = pDC->m_pOwnedPainter->end();
    pDC->m_pPainter = nullptr;
    pDC->m_pOwnedPainter.reset();
    pDC->m_bDocStarted = false;
    return bEnded ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    if (!pDC || !pDC->m_bDocStarted)
        return SP_ERROR;
    QPrinter& printer = *pDC->m_pPrinter;
    // Abort comes before end(), so that ending the painter does not complete the job.
    printer.abort();
    pDC->m_pOwnedPainter->end();
    pDC->m_pPainter = nullptr;
    pDC->m_pOwnedPainter.reset();
    pDC->m_bDocStarted = false;
    // A job printed to a file leaves no half-written file behind.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return 1;
}
