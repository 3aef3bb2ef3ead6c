// CGifImageElement: an embedded GIF image, decoded on a thread of its own by its CImageDecoder while the
// bytes arrive, or shown at once from the bitmap cache.
#pragma once

#include "WEB/GifDecoder.h"
#include "WEB/ImageStream.h"
#include "WEB/PageElement.h"
#include "WEB/Url.h"

#include <atomic>
#include <memory>
#include <vector>

class CImageDecoder : public CImageStream, private CGifDecoder::CSink {
public:
    CImageDecoder();
    ~CImageDecoder() override;

    // Starts the decoder thread.
    void Start();
    // Ends the thread: it finishes the rows it has and stops at its next row end or read.
    void Stop();

    // Draws the image as decoded so far at (x, y) of the DC; FALSE while the size is unknown.
    BOOL DrawAt(CDC* pDC, int x, int y);

    BOOL m_bInCache = FALSE; // the bitmaps came from the bitmap cache
    COLORREF m_crBackground = 0;
    std::atomic<BOOL> m_bReady{FALSE}; // the size is known and the bitmaps exist
    std::atomic<BOOL> m_bDone{FALSE};  // the thread has finished, or the image came from the cache
    std::atomic<BOOL> m_bSizePending{TRUE};
    BOOL m_bInPage = FALSE;
    BOOL m_bPageHasElement = FALSE;
    BOOL m_bEraseFlag = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nTransparent = -1;
    HWND m_hWnd = nullptr;
    HBITMAP m_hImage = nullptr; // owned (the cache keeps copies of its own)
    HBITMAP m_hMask = nullptr;  // owned
    HPALETTE m_hPalette = nullptr;
    BOOL m_bUseMask = FALSE;
    std::unique_ptr<CUrl> m_pUrl; // the owner's, for the cache

private:
    static UINT ThreadProc(void* pParam);
    void DecodeGifImage();
    // Copies the decoded rows from nTop to nBottom (outside) and the mask into the bitmaps.
    void CopyRows(const CGifDecoder& decoder, int nTop, int nBottom);
    void Invalidate(BOOL bErase);

    BOOL OnImageSize(CGifDecoder& decoder) override;
    void OnRows(int nTop, int nBottom) override;
    void OnPassEnd() override;
    BOOL IsStopRequested() override;

    CGifDecoder* m_pDecoder = nullptr; // the thread's, while it decodes
    std::vector<BYTE> m_bitmapInfo;    // header and colour table of the rows
};

class CGifImageElement : public CPageElement {
public:
    explicit CGifImageElement(CWebObject* pOwner);
    ~CGifImageElement() override;

    void OnDataArrived() override;
    void OnDataComplete() override;
    BOOL Draw(CDC* pDC) override;
    int Advance(int* px, int* py) override;
    int GetBounds(CRect* pRect) override;
    BOOL IsSizePending() override;
    BOOL IsComplete() override;
    void Stop() override;

    CImageDecoder& GetDecoder() { return m_decoder; }

private:
    CImageDecoder m_decoder;
};
