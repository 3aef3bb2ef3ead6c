// CBitmap and the bitmap calls over QImage.
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"

#include <QPainter>

#include <cstring>

namespace {

HBITMAP AddBitmap(QImage image) {
    if (image.isNull()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(CGdiHandleTable::Add(std::make_shared<CBitmapData>(std::move(image))));
}

} // namespace

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QImage image(nWidth, nHeight, nBitCount == 1 ? QImage::Format_Mono : QImage::Format_RGB32);
    if (image.isNull())
        return AddBitmap(image);
    if (nBitCount == 1) {
        // Index 0 is black and 1 is white, as in a monochrome DIB.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(0);
    } else {
        image.fill(qRgb(0, 0, 0));
    }
    if (lpBits) {
        const auto* pSrc = static_cast<const BYTE*>(lpBits);
        const int nRowBytes = ((nWidth * static_cast<int>(nBitCount) + 15) / 16) * 2;
        const int nCopy = (nWidth * static_cast<int>(nBitCount) + 7) / 8;
        for (int y = 0; y < nHeight; ++y) {
            std::memcpy(image.scanLine(y), pSrc + static_cast<size_t>(y) * nRowBytes, nCopy);
            if (nBitCount == 32) {
                // GDI leaves the fourth byte unused; Qt's RGB32 wants it opaque.
                auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < nWidth; ++x)
                    pRow[x] |= 0xFF000000u;
            }
        }
    }
    return AddBitmap(std::move(image));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto pDC = CGdiHandleTable::FindAs<CDcData>(hdc);
    if (!pDC || cx <= 0 || cy <= 0) {
        SetLastError(pDC ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Compatible with a memory DC means with the bitmap it holds, and a fresh one holds a mono bitmap.
    auto pSelected = LookupBitmap(pDC->m_hBitmap);
    if (!pDC->m_pPainter && pSelected && pSelected->m_image.depth() == 1)
        return CreateBitmap(cx, cy, 1, 1, nullptr);
    return CreateBitmap(cx, cy, 1, 32, nullptr);
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT) {
    auto pBitmap = type == IMAGE_BITMAP ? LookupBitmap(static_cast<HBITMAP>(h)) : nullptr;
    if (!pBitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    QImage image = pBitmap->m_image; // shared until either side is drawn into
    if ((cx > 0 && cx != image.width()) || (cy > 0 && cy != image.height()))
        image = image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height());
    return AddBitmap(std::move(image));
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR lpBitmapName) {
    // Qt resources are the program's, whatever module asks; the name is the id or the resource's name.
    if (!lpBitmapName || (!IS_INTRESOURCE(lpBitmapName) && !*lpBitmapName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto nID = static_cast<unsigned>(reinterpret_cast<uintptr_t>(lpBitmapName));
    const QString strName =
        IS_INTRESOURCE(lpBitmapName) ? QString::number(nID) : QString::fromUtf8(lpBitmapName);
    QImage image(QStringLiteral(":/bitmaps/%1.png").arg(strName));
    if (image.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A bitmap has no alpha: transparent parts show white, as over a page.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(opaque);
    }
    return AddBitmap(image.convertToFormat(QImage::Format_RGB32));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
    return Attach(::LoadBitmap(nullptr, lpszResourceName));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->GetSafeHdc() : nullptr, nWidth, nHeight));
}
