// CGifImageElement and CImageDecoder: the cache lookup, the decoder thread, its bitmaps and the drawing.
#include "WEB/GifImageElement.h"

#include "WEB/BitmapCache.h"
#include "WEB/ElementDC.h"
#include "WEB/FixedPalette.h"
#include "WEB/WebObject.h"
#include "framework/OleBase/SyncLock.h"
#include "platform/gdi/DC.h"
#include "platform/user/AppState.h"
#include "platform/user/Wnd.h"

#include <cstring>

// Turns the bytes of an embedded GIF into GDI bitmaps on a worker thread and paints them on the
// view's thread, or takes finished bitmaps from the cache and starts no thread. The element's
// constructor fills in the decoder's settings and then starts it. From there CGifDecoder calls
// back with the size, changed rows and pass ends, and the callbacks copy pixels into the bitmaps
// and invalidate the window. The mutex guards the bitmaps between copying and painting, while the
// atomic flags tell the page when size and image are available.
CImageDecoder::CImageDecoder() = default;

CImageDecoder::~CImageDecoder() {
    // The thread must be gone before the handles are deleted, because CopyRows writes into these
    // bitmaps from it.
    Stop();
    if (m_hImage)
        DeleteObject(m_hImage);
    if (m_hMask)
        DeleteObject(m_hMask);
    if (m_hPalette)
        DeleteObject(m_hPalette);
}

void CImageDecoder::Start() {
    if (!StartThread(ThreadProc, this)) {
        // With no thread nothing else would set these flags, and the page would go on waiting for
        // a size and for completion.
        m_bSizePending = FALSE;
        m_bDone = TRUE;
    }
}

void CImageDecoder::Stop() {
    StopThread();
}

UINT CImageDecoder::ThreadProc(void* pParam) {
    auto* pDecoder = static_cast<CImageDecoder*>(pParam);
    pDecoder->DecodeGifImage();
    // Set before the signal, so that whoever acts on the signal already sees the flag.
    pDecoder->m_bDone = TRUE;
    pDecoder->SignalDone();
    return 0;
}

void CImageDecoder::DecodeGifImage() {
    CGifDecoder decoder(*this, this);
    m_pDecoder = &decoder;
    const CGifDecoder::Result nResult = decoder.Decode();
    // The decoder lives on this stack frame, so the pointer must not outlast the call.
    m_pDecoder = nullptr;
    if (nResult == CGifDecoder::GIF_NOT_IMAGE)
        m_bSizePending = FALSE;
    if (m_bReady) {
        // OnRows comes once per full repaint period, so the last rows may not be copied yet. A
        // height of 100 gives a period of 8: twelve calls cover 96 rows, and this copy brings the
        // other 4.
        CopyRows(decoder, 0, m_nHeight);
        // Only a whole image may stand for its URL on later pages.
        if (nResult == CGifDecoder::GIF_COMPLETE && m_pUrl) {
            // DrawAt takes the same lock, so the bitmaps are not selected into its DCs while they
            // are added.
            CSyncLock lock(&m_mutex);
            m_bInCache = g_bitmapCache.Add(*m_pUrl, m_hImage, m_hMask);
        }
    }
    Invalidate(m_bEraseFlag);
}

BOOL CImageDecoder::OnImageSize(CGifDecoder& decoder) {
    m_nWidth = decoder.GetWidth();
    m_nHeight = decoder.GetHeight();
    m_nTransparent = decoder.GetTransparent();
    // Transparency inside a page shows the page through a mask; as the page's background (or without
    // a page) the transparent colour becomes the background colour.
    m_bUseMask = m_nTransparent >= 0 && m_bInPage && m_bPageHasElement && !m_bEraseFlag;
    // Must happen inside this callback: Decode allocates its mask right after it returns.
    decoder.SetUseMask(m_bUseMask);

    const int nColors = decoder.GetColorCount();
    m_bitmapInfo.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* pInfo = reinterpret_cast<BITMAPINFO*>(m_bitmapInfo.data());
    BITMAPINFOHEADER& h = pInfo->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = m_nWidth;
    // A negative height marks the rows as top-down, the order in which the decoder stores them.
    h.biHeight = -m_nHeight;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(nColors);
    h.biClrImportant = static_cast<DWORD>(nColors);
    std::memcpy(pInfo->bmiColors, decoder.GetColors(), static_cast<size_t>(nColors) * sizeof(RGBQUAD));
    // The file may name a transparent index beyond its colour table; such an index has no entry to
    // recolour.
    if (m_nTransparent >= 0 && m_nTransparent < nColors) {
        RGBQUAD& q = pInfo->bmiColors[m_nTransparent];
        // Black leaves the page unchanged when DrawAt ORs the image over it.
        const COLORREF cr = m_bUseMask ? RGB(0, 0, 0) : m_crBackground;
        q = RGBQUAD{GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
    }

    // The rows start out in the fill colour: the transparent one, or the first.
    HBITMAP hImage = CreateDIBitmap(nullptr, &h, CBM_INIT, decoder.GetPixels(), pInfo, DIB_RGB_COLORS);
    HBITMAP hMask = nullptr;
    if (hImage && m_bUseMask) {
        hMask = CreateBitmap(m_nWidth, m_nHeight, 1, 1, nullptr);
        // The decoder's own mask does not exist yet, so an all-transparent one is built here. Its
        // rows are padded to 16 bits: a width of 17 takes 4 bytes a row.
        const std::vector<BYTE> clear(static_cast<size_t>(decoder.GetMaskStride()) * m_nHeight, 0xFF);
        if (hMask)
            SetBitmapBits(hMask, static_cast<DWORD>(clear.size()), clear.data());
    }
    if (!hImage || (m_bUseMask && !hMask)) {
        if (hImage)
            DeleteObject(hImage);
        // Returning FALSE makes Decode report GIF_PARTIAL, and DecodeGifImage clears this flag
        // just for GIF_NOT_IMAGE, so it is cleared here.
        m_bSizePending = FALSE;
        return FALSE;
    }
    {
        CSyncLock lock(&m_mutex);
        m_hImage = hImage;
        m_hMask = hMask;
    }
    // Set after the size and the handles, since the view's thread reads them once it sees this
    // flag.
    m_bReady = TRUE;
    // The page now knows the size and lays the image out.
    Invalidate(FALSE);
    return TRUE;
}

// Copies a range of rows but the whole mask, because SetBitmapBits has no starting row. The lock
// also keeps the image out of DrawAt's DC, as SetDIBits requires a bitmap that is not selected.
void CImageDecoder::CopyRows(const CGifDecoder& decoder, int nTop, int nBottom) {
    if (nBottom <= nTop)
        return;
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(m_bitmapInfo.data());
    CSyncLock lock(&m_mutex);
    SetDIBits(nullptr, m_hImage, static_cast<UINT>(nTop), static_cast<UINT>(nBottom - nTop),
              decoder.GetPixels() + static_cast<size_t>(nTop) * decoder.GetStride(), pInfo, DIB_RGB_COLORS);
    if (m_hMask && decoder.IsUsingMask())
        SetBitmapBits(m_hMask, static_cast<DWORD>(decoder.GetMaskStride() * m_nHeight), decoder.GetMask());
}

void CImageDecoder::OnRows(int nTop, int nBottom) {
    if (!m_pDecoder)
        return;
    CopyRows(*m_pDecoder, nTop, nBottom);
    Invalidate(FALSE);
}

void CImageDecoder::OnPassEnd() {
    // The copies of the finished pass may have covered transparent pixels: the page paints under them.
    if (m_bUseMask && m_pDecoder) {
        CopyRows(*m_pDecoder, 0, m_nHeight);
        Invalidate(TRUE);
    }
}

BOOL CImageDecoder::IsStopRequested() {
    // The qualified name matters: without it this method would call itself.
    return CImageStream::IsStopRequested();
}

void CImageDecoder::Invalidate(BOOL bErase) {
    // The view's thread paints what was decoded; this thread never draws on the view itself.
    if (m_hWnd && IsWindow(m_hWnd))
        InvalidateRect(m_hWnd, nullptr, bErase);
}

BOOL CImageDecoder::DrawAt(CDC* pDC, int x, int y) {
    CSyncLock lock(&m_mutex);
    if (!m_hImage || !pDC)
        return FALSE;
    HDC hdc = pDC->GetSafeHdc();
    HDC hImageDC = CreateCompatibleDC(hdc);
    HGDIOBJ hOldImage = SelectObject(hImageDC, m_hImage);
    HPALETTE hOldPalette = SelectPalette(hImageDC, m_hPalette, FALSE);
    // A nonzero result means system palette entries were remapped, so the main window is repainted
    // in the new colours.
    if (RealizePalette(hImageDC) != 0)
        if (CWnd* pMain = AfxGetMainWnd())
            ::InvalidateRect(pMain->GetSafeHwnd(), nullptr, FALSE);
    if (m_bUseMask && m_hMask) {
        HDC hMaskDC = CreateCompatibleDC(hdc);
        HGDIOBJ hOldMask = SelectObject(hMaskDC, m_hMask);
        // Blitting a 1-bit bitmap to a colour DC turns 1 bits into the background colour and 0
        // bits into the text colour. White under SRCAND keeps the page, black clears the place for
        // the image, and SRCPAINT then fills it in.
        const COLORREF crOldBk = SetBkColor(hdc, RGB(255, 255, 255));
        const COLORREF crOldText = SetTextColor(hdc, RGB(0, 0, 0));
        BitBlt(hdc, x, y, m_nWidth, m_nHeight, hMaskDC, 0, 0, SRCAND);
        BitBlt(hdc, x, y, m_nWidth, m_nHeight, hImageDC, 0, 0, SRCPAINT);
        SetBkColor(hdc, crOldBk);
        SetTextColor(hdc, crOldText);
        SelectObject(hMaskDC, hOldMask);
        DeleteDC(hMaskDC);
    } else {
        BitBlt(hdc, x, y, m_nWidth, m_nHeight, hImageDC, 0, 0, SRCCOPY);
    }
    SelectPalette(hImageDC, hOldPalette, FALSE);
    // The bitmap has to leave the DC before the lock is released, or the next CopyRows would find
    // it still selected.
    SelectObject(hImageDC, hOldImage);
    DeleteDC(hImageDC);
    return TRUE;
}

CGifImageElement::CGifImageElement(CWebObject* pOwner) : CPageElement(pOwner) {
    CImageDecoder& d = m_decoder;
    d.m_hPalette = CreateFixedPalette();
    CWebObject* pParent = pOwner ? pOwner->m_pParent : nullptr;
    d.m_bInPage = pParent != nullptr;
    d.m_bPageHasElement = pParent && pParent->m_pElement;
    d.m_bEraseFlag = pOwner && pOwner->m_bEraseFlag;
    d.m_crBackground = pParent  ? pParent->m_crBackground
                       : pOwner ? pOwner->m_crBackground
                                : RGB(255, 255, 255);
    d.m_hWnd = m_hWnd;
    if (pOwner && pOwner->GetUrl())
        d.m_pUrl = std::make_unique<CUrl>(*pOwner->GetUrl());

    HBITMAP hImage = nullptr, hMask = nullptr;
    if (d.m_pUrl && g_bitmapCache.Lookup(*d.m_pUrl, &hImage, &hMask)) {
        // pOwner cannot be null here, because m_pUrl is set only from an owner.
        pOwner->m_bFromCache = TRUE;
        BITMAP bm{};
        GetObject(hImage, sizeof(bm), &bm);
        d.m_nWidth = bm.bmWidth;
        d.m_nHeight = bm.bmHeight;
        d.m_hImage = hImage;
        d.m_hMask = hMask;
        // No transparent index is known for a cached image; the presence of a mask stands in for
        // it.
        d.m_bUseMask = d.m_bInPage && d.m_bPageHasElement && hMask && !d.m_bEraseFlag;
        d.m_bInCache = TRUE;
        d.m_bReady = TRUE;
        d.m_bDone = TRUE;
        d.m_bSizePending = FALSE;
        if (m_hWnd && IsWindow(m_hWnd))
            InvalidateRect(m_hWnd, nullptr, d.m_bEraseFlag);
        return;
    }
    // Comes last, since the thread reads the settings above without a lock.
    d.Start();
}

CGifImageElement::~CGifImageElement() {
    if (m_pOwner)
        m_pOwner->SetPlaced(FALSE);
    m_decoder.Stop();
}

void CGifImageElement::OnDataArrived() {
    // Once the bitmaps are in the cache, whether found there or added after decoding, further
    // bytes are not passed on.
    if (!m_decoder.m_bInCache && m_pOwner)
        m_decoder.OnData(m_pOwner->GetBody(), m_pOwner->GetBodyLength());
}

void CGifImageElement::OnDataComplete() {
    // No more bytes will come: a file cut short ends its decode as far as it got.
    m_decoder.OnDataEnd();
}

BOOL CGifImageElement::Draw(CDC* pDC) {
    if (!m_decoder.m_bReady || !m_pOwner || !m_pOwner->m_bPlaced ||
        (m_pOwner->m_pParent && !m_pOwner->m_pParent->m_bPlaced))
        return FALSE;
    CElementDC dc(pDC);
    if (!dc.GetDC())
        return FALSE;
    // The owner's position is in page coordinates: y 500 with the page scrolled by 120 draws at
    // 380.
    return m_decoder.DrawAt(dc.GetDC(), m_pOwner->m_x, m_pOwner->m_y - dc.GetScrollY());
}

// Moves the caller's x past the image: 40 becomes 140 for a width of 100. Before the size is known
// x stays as it is, and a null px gives 0.
int CGifImageElement::Advance(int* px, int*) {
    if (px && m_decoder.m_bReady)
        *px += m_decoder.m_nWidth;
    return px ? *px : 0;
}

int CGifImageElement::GetBounds(CRect* pRect) {
    if (!pRect || !m_pOwner)
        return 0;
    const int x = m_pOwner->m_x, y = m_pOwner->m_y;
    if (m_decoder.m_bReady)
        pRect->SetRect(x, y, x + m_decoder.m_nWidth, y + m_decoder.m_nHeight);
    else
        // Not an image: the place the page reserved for it, so that the bounds are always defined.
        pRect->SetRect(x, y, x + m_pOwner->m_nPlaceholderWidth, y + m_pOwner->m_nPlaceholderHeight);
    return pRect->right;
}

BOOL CGifImageElement::IsSizePending() {
    // OnImageSize leaves m_bSizePending set on success, so m_bReady is what ends the wait then;
    // the failure paths there clear the flag itself.
    return m_decoder.m_bSizePending && !m_decoder.m_bReady;
}

BOOL CGifImageElement::IsComplete() {
    // Done means that no more decoding will happen, which also holds for a failed or cut-short
    // image.
    m_bComplete = m_decoder.m_bDone;
    return m_bComplete;
}

void CGifImageElement::Stop() {
    m_decoder.Stop();
}
