// CXbmImageElement: an X bitmap, page or item, parsed on the user-interface thread as its text arrives.
#pragma once

#include "WEB/PageElement.h"
#include "WEB/XbmParser.h"

class CXbmImageElement : public CPageElement, private CXbmParser::CSink {
public:
    explicit CXbmImageElement(CWebObject* pOwner);
    ~CXbmImageElement() override;

    void OnDataArrived() override;
    void OnDataComplete() override;
    BOOL Draw(CDC* pDC) override;
    int Advance(int* px, int* py) override;
    int GetBounds(CRect* pRect) override;
    BOOL IsSizePending() override;

    HBITMAP GetBitmap() const { return m_hBitmap; }
    const CXbmParser& GetParser() const { return m_parser; }

private:
    BOOL OnXbmSize(int nWidth, int nHeight) override;
    void OnXbmPixel(int x, int y) override;

    CXbmParser m_parser;
    HBITMAP m_hBitmap = nullptr; // owned (the cache keeps a copy of its own)
    HDC m_hParseDC = nullptr;    // holds the bitmap while a parse runs
    HGDIOBJ m_hParseOld = nullptr;
    BOOL m_bInCache = FALSE;
};
