// CJpegImageElement and CJpegLoader: the loader thread, the file callbacks over the arriving bytes, the
// bands painted into the bitmap, and the drawing.
#include "WEB/JpegImageElement.h"

#include "WEB/ElementDC.h"
#include "WEB/WebMutexes.h"
#include "WEB/WebObject.h"
#include "framework/OleBase/SyncLock.h"
#include "platform/gdi/DC.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

CJpegLoadParams GetJpegLoadParams(int nImageBits, int nScreenBits) {
    CJpegLoadParams params;
    params.nDepth = std::min(nImageBits, nScreenBits);
    params.nFlags = IMG_LOAD_BANDS | IMG_LOAD_ALLOCATE | (nScreenBits <= 4 ? IMG_LOAD_DITHER : 0);
    params.b16Bit = params.nDepth > 8 && nScreenBits == 16;
    return params;
}

CJpegLoader::CJpegLoader() = default;

CJpegLoader::~CJpegLoader() {
    Stop();
    if (m_hMemDC) {
        SelectObject(m_hMemDC, m_hOldBitmap);
        DeleteDC(m_hMemDC);
    }
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

void CJpegLoader::Start(COLORREF crBackground) {
    m_crBackground = crBackground;
    if (!StartThread(ThreadProc, this)) {
        m_bFailed = TRUE;
        m_bDone = TRUE;
    }
}

void CJpegLoader::Stop() {
    m_bAbort = TRUE;
    StopThread();
}

UINT CJpegLoader::ThreadProc(void* pParam) {
    auto* pLoader = static_cast<CJpegLoader*>(pParam);
    // One JPEG at a time in the program; a stop while this one waits its turn ends it at once.
    if (WaitForAny(INFINITE, 2, pLoader->m_evStop.GetHandle(), g_jpegMutex.GetHandle()) ==
        WAIT_OBJECT_0 + 1) {
        pLoader->Load();
        g_jpegMutex.Unlock();
    }
    pLoader->m_bDone = TRUE;
    pLoader->SignalDone();
    return 0;
}

INT_PTR CJpegLoader::OnOpen(LPCSTR pszName) {
    auto* pLoader =
        reinterpret_cast<CJpegLoader*>(static_cast<uintptr_t>(std::strtoull(pszName, nullptr, 10)));
    if (pLoader)
        pLoader->m_nReadPos = 0;
    return reinterpret_cast<INT_PTR>(pLoader);
}

int CJpegLoader::OnRead(INT_PTR hFile, void* pBuffer, int nBytes) {
    auto* pLoader = reinterpret_cast<CJpegLoader*>(hFile);
    if (!pLoader || nBytes <= 0)
        return 0;
    pLoader->m_nReadPos = std::max(pLoader->m_nReadPos, 0);
    // What has arrived, as soon as there is some: the true count, none at the end of the data or once
    // stopped. The decoder asks again for the rest.
    auto* pDst = static_cast<BYTE*>(pBuffer);
    const BYTE* pData = nullptr;
    const int n = pLoader->Fetch(pLoader->m_nReadPos, &pData);
    const int nRead = std::min(std::max(n, 0), nBytes);
    if (nRead > 0) {
        std::memcpy(pDst, pData, static_cast<size_t>(nRead));
        pLoader->m_nReadPos += nRead;
    }
    return nRead;
}

int CJpegLoader::OnClose(INT_PTR) {
    return 1;
}

long CJpegLoader::OnSeek(INT_PTR hFile, long nOffset, int nOrigin) {
    auto* pLoader = reinterpret_cast<CJpegLoader*>(hFile);
    if (!pLoader)
        return 0;
    long nPos = nOrigin == 0 ? nOffset : nOrigin == 1 ? pLoader->m_nReadPos + nOffset : 0;
    nPos = std::clamp<long>(nPos, 0, 0x7FFFFFFF);
    pLoader->m_nReadPos = static_cast<int>(nPos);
    return nPos;
}

int CJpegLoader::OnWrite(INT_PTR, const void*, int) {
    return 0;
}

void CJpegLoader::Load() {
    std::snprintf(m_szName, sizeof(m_szName), "%llu",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    ImgSetFileIO(OnOpen, OnRead, OnClose, OnSeek, OnWrite);
    IMGFILEINFO info;
    ImgInitFileInfo(&info);
    if (ImgFileInfo(m_szName, &info) != IMG_SUCCESS) {
        m_bFailed = TRUE;
        Invalidate(FALSE);
        return;
    }
    m_nWidth = info.nWidth;
    m_nHeight = info.nHeight;
    // A memory DC answers for the screen, without a window of the user-interface thread.
    HDC hScreenDC = CreateCompatibleDC(nullptr);
    const int nScreenBits = GetDeviceCaps(hScreenDC, BITSPIXEL) * GetDeviceCaps(hScreenDC, PLANES);
    DeleteDC(hScreenDC);
    const CJpegLoadParams params = GetJpegLoadParams(info.nBitsPerPixel, nScreenBits);
    IMGBITMAP bitmap;
    ImgInitBitmap(&bitmap, m_nWidth, m_nHeight, params.nDepth);

    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = m_nWidth;
    h.biHeight = -m_nHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(params.nDepth);
    h.biCompression = BI_RGB;
    HBITMAP hBitmap = CreateDIBitmap(nullptr, &h, 0, nullptr, nullptr, DIB_RGB_COLORS);
    HDC hMemDC = hBitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!hBitmap || !hMemDC) {
        if (hBitmap)
            DeleteObject(hBitmap);
        m_bFailed = TRUE;
        Invalidate(FALSE);
        return;
    }
    {
        CSyncLock lock(&m_mutex);
        m_hBitmap = hBitmap;
        m_hMemDC = hMemDC;
        m_hOldBitmap = SelectObject(m_hMemDC, m_hBitmap);
        HBRUSH hBrush = CreateSolidBrush(GetNearestColor(m_hMemDC, m_crBackground));
        const RECT all = {0, 0, m_nWidth, m_nHeight};
        FillRect(m_hMemDC, &all, hBrush);
        DeleteObject(hBrush);
    }
    m_nDestRow = 0;
    m_bCreated = TRUE;
    // The page now knows the size and lays the image out.
    Invalidate(FALSE);
    if (ImgLoadFile(m_szName, &bitmap, params.nDepth, params.b16Bit, params.nFlags, OnBand, this) ==
        IMG_SUCCESS)
        m_bLoaded = TRUE;
    Invalidate(m_bEraseFlag);
}

int CJpegLoader::OnBand(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState) {
    auto* pLoader = static_cast<CJpegLoader*>(pState);
    if (pLoader->m_bAbort)
        return 0;
    {
        CSyncLock lock(&pLoader->m_mutex);
        const RECT rc = {0, 0, pLoader->m_nWidth, pLoader->m_nHeight};
        const int nOld = ImgSetOption(IMG_OPTION_PAINT_DIRECT, 1);
        ImgPaintRows(pLoader->m_hMemDC, pBitmap, 0, 0, &rc, &rc, SRCCOPY, nFirstRow, pLoader->m_nDestRow,
                     nRows);
        ImgSetOption(IMG_OPTION_PAINT_DIRECT, nOld);
    }
    // A file of several passes starts again at the top.
    pLoader->m_nDestRow += nRows;
    if (pLoader->m_nDestRow >= pLoader->m_nHeight)
        pLoader->m_nDestRow = 0;
    pLoader->Invalidate(FALSE);
    return 1;
}

void CJpegLoader::Invalidate(BOOL bErase) {
    // The view's thread paints the rows; this thread never draws on the view itself.
    if (m_hWnd && IsWindow(m_hWnd))
        InvalidateRect(m_hWnd, nullptr, bErase);
}

BOOL CJpegLoader::DrawAt(CDC* pDC, int x, int y) {
    CSyncLock lock(&m_mutex);
    if (!m_hMemDC || !pDC)
        return FALSE;
    return BitBlt(pDC->GetSafeHdc(), x, y, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
}

CJpegImageElement::CJpegImageElement(CWebObject* pOwner) : CPageElement(pOwner) {
    m_loader.m_hWnd = m_hWnd;
    m_loader.m_bEraseFlag = pOwner && pOwner->m_bEraseFlag;
    CWebObject* pParent = pOwner ? pOwner->m_pParent : nullptr;
    m_loader.Start(pParent ? pParent->m_crBackground : pOwner ? pOwner->m_crBackground : RGB(255, 255, 255));
}

CJpegImageElement::~CJpegImageElement() {
    m_loader.Stop();
}

void CJpegImageElement::OnDataArrived() {
    if (m_pOwner)
        m_loader.OnData(m_pOwner->GetBody(), m_pOwner->GetBodyLength());
}

void CJpegImageElement::OnDataComplete() {
    m_loader.OnDataEnd();
    if (m_pOwner && m_pOwner->m_pParent)
        m_pOwner->m_pParent->Draw(nullptr);
}

BOOL CJpegImageElement::Draw(CDC* pDC) {
    if (!m_loader.m_bCreated || !m_pOwner || !m_pOwner->m_bPlaced ||
        (m_pOwner->m_pParent && !m_pOwner->m_pParent->m_bPlaced))
        return FALSE;
    CElementDC dc(pDC);
    CDC* pTarget = dc.GetDC();
    if (!pTarget)
        return FALSE;
    const int nScrollY = dc.GetScrollY();
    m_loader.DrawAt(pTarget, m_pOwner->m_x, m_pOwner->m_y - nScrollY);
    return TRUE;
}

int CJpegImageElement::Advance(int* px, int*) {
    if (px && m_loader.m_bCreated)
        *px += m_loader.m_nWidth;
    return px ? *px : 0;
}

int CJpegImageElement::GetBounds(CRect* pRect) {
    if (!pRect || !m_pOwner)
        return 0;
    const int x = m_pOwner->m_x, y = m_pOwner->m_y;
    if (m_loader.m_bCreated)
        pRect->SetRect(x, y, x + m_loader.m_nWidth, y + m_loader.m_nHeight);
    else
        // Not an image: the place the page reserved for it, so that the bounds are always defined.
        pRect->SetRect(x, y, x + m_pOwner->m_nPlaceholderWidth, y + m_pOwner->m_nPlaceholderHeight);
    return pRect->right;
}

BOOL CJpegImageElement::IsSizePending() {
    return !m_loader.m_bCreated && !m_loader.m_bFailed;
}

BOOL CJpegImageElement::IsComplete() {
    m_bComplete = m_loader.m_bDone;
    return m_bComplete;
}

void CJpegImageElement::Stop() {
    // A stopped retrieval sends no more bytes: the load ends now and lets the next JPEG have its turn.
    m_loader.Stop();
}
