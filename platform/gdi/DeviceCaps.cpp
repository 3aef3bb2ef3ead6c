// The mapping mode and viewport origin of a DC, its device capabilities, and printer DCs with their jobs.
#include "platform/gdi/GdiData.h"
#include "platform/kernel/Path.h"
#include "platform/qtbase/QtText.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

#include <atomic>

namespace {

// The primary screen's size in pixels, or a common one without a display.
QSize ScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* pScreen = QGuiApplication::primaryScreen())
            return pScreen->size();
    return QSize(1024, 768);
}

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
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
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

std::shared_ptr<CDcData> PrinterDC(HDC hdc) {
    auto pDC = LookupDC(hdc);
    if (pDC && !pDC->m_pPrinter) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return pDC;
}

std::atomic<int> g_nNextJob{1};

} // namespace

int SetMapMode(HDC hdc, int iMode) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return 0;
    if (iMode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int nOld = pDC->m_nMapMode;
    pDC->m_nMapMode = iMode;
    return nOld;
}

int GetMapMode(HDC hdc) {
    auto pDC = LookupDC(hdc);
    return pDC ? pDC->m_nMapMode : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (lppt)
        *lppt = pDC->m_ptViewportOrg;
    pDC->m_ptViewportOrg = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
    auto pDC = LookupDC(hdc);
    if (!pDC || !lppoint)
        return FALSE;
    *lppoint = pDC->m_ptViewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (lppt)
        *lppt = pDC->m_ptViewportOrg;
    pDC->m_ptViewportOrg.x += x;
    pDC->m_ptViewportOrg.y += y;
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    auto pDC = LookupDC(hdc);
    if (!pDC || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i) {
        lppt[i].x -= pDC->m_ptViewportOrg.x;
        lppt[i].y -= pDC->m_ptViewportOrg.y;
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    auto pDC = LookupDC(hdc);
    if (!pDC || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i) {
        lppt[i].x += pDC->m_ptViewportOrg.x;
        lppt[i].y += pDC->m_ptViewportOrg.y;
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return 0;
    if (pDC->m_pPrinter)
        return PrinterCaps(*pDC->m_pPrinter, index);
    return DisplayCaps(index);
}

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

QPrinter* AfxPrinterOfDC(HDC hdc) {
    auto pDC = CGdiHandleTable::FindAs<CDcData>(hdc);
    return pDC ? pDC->m_pPrinter.get() : nullptr;
}

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
    auto pDC = PrinterDC(hdc);
    if (!pDC || pDC->m_bDocStarted)
        return SP_ERROR;
    QPrinter& printer = *pDC->m_pPrinter;
    if (lpdi && lpdi->lpszDocName)
        printer.setDocName(AfxToQString(lpdi->lpszDocName));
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

int EndPage(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    return pDC && pDC->m_bDocStarted && pDC->m_nPagesStarted > 0 ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    auto pDC = PrinterDC(hdc);
    if (!pDC || !pDC->m_bDocStarted)
        return SP_ERROR;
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
