// CJpegImageElement: an embedded JPEG image, loaded on a thread of its own by its CJpegLoader through
// the imaging library, which reads the arriving bytes as a file and hands back bands of rows.
#pragma once

#include "WEB/ImageStream.h"
#include "WEB/PageElement.h"
#include "platform/imaging/Imaging.h"

#include <atomic>

// What the screen's depth asks of a load: the depth of the bitmap, the load flags and the 16-bit flag.
struct CJpegLoadParams {
    int nDepth;
    int nFlags;
    int b16Bit;
};
CJpegLoadParams GetJpegLoadParams(int nImageBits, int nScreenBits);

class CJpegLoader : public CImageStream {
public:
    CJpegLoader();
    ~CJpegLoader() override;

    void Start(COLORREF crBackground);
    // Refuses further bands and ends the thread.
    void Stop();
    BOOL DrawAt(CDC* pDC, int x, int y);

    std::atomic<BOOL> m_bDone{FALSE};
    std::atomic<BOOL> m_bAbort{FALSE};
    std::atomic<BOOL> m_bCreated{FALSE}; // the bitmap exists: the size is known
    std::atomic<BOOL> m_bFailed{FALSE};  // the library refused the data
    std::atomic<BOOL> m_bLoaded{FALSE};  // the whole image decoded
    COLORREF m_crBackground = 0;
    BOOL m_bEraseFlag = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    HWND m_hWnd = nullptr;

private:
    static UINT ThreadProc(void* pParam);
    void Load();
    void Invalidate(BOOL bErase);
    static INT_PTR OnOpen(LPCSTR pszName);
    static int OnRead(INT_PTR hFile, void* pBuffer, int nBytes);
    static int OnClose(INT_PTR hFile);
    static long OnSeek(INT_PTR hFile, long nOffset, int nOrigin);
    static int OnWrite(INT_PTR hFile, const void* pBuffer, int nBytes);
    static int OnBand(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState);

    char m_szName[32] = {};
    int m_nReadPos = 0;
    int m_nDestRow = 0;
    HBITMAP m_hBitmap = nullptr; // owned
    HDC m_hMemDC = nullptr;      // owned, holds m_hBitmap
    HGDIOBJ m_hOldBitmap = nullptr;
};

class CJpegImageElement : public CPageElement {
public:
    explicit CJpegImageElement(CWebObject* pOwner);
    ~CJpegImageElement() override;

    void OnDataArrived() override;
    void OnDataComplete() override;
    BOOL Draw(CDC* pDC) override;
    int Advance(int* px, int* py) override;
    int GetBounds(CRect* pRect) override;
    BOOL IsSizePending() override;
    BOOL IsComplete() override;
    void Stop() override;

    CJpegLoader& GetLoader() { return m_loader; }

private:
    CJpegLoader m_loader;
};
