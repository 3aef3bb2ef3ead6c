// A headless stand-in for the web view and a page owner, so that HTML pages are read, laid out and
// drawn at a fixed size on a memory DC, as they arrive.
#pragma once

#include "WEB/HtmlPage.h"
#include "WEB/PageViewSite.h"
#include "WEB/WebObject.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"

#include <memory>
#include <string>
#include <vector>

// The view: a client area of a fixed size on a memory DC; records what the page asks of it.
class CTestPageView : public CPageViewSite {
public:
    CTestPageView(int nWidth, int nHeight);
    ~CTestPageView() override;

    void GetClientRect(LPRECT lpRect) override { *lpRect = RECT{0, 0, m_nWidth, m_nHeight}; }
    int GetScrollY() override { return m_nScrollY; }
    void ScrollToY(int y) override {
        m_nScrollY = y;
        m_scrolls.push_back(y);
    }
    void SetScrollSizes(CSize sizeTotal, CSize, CSize sizeLine) override {
        m_sizeTotal = sizeTotal;
        m_sizeLine = sizeLine;
    }
    void EnableVerticalScrollBar(BOOL bEnable) override { m_bScrollBar = bEnable; }
    CDC* GetDC() override { return &m_dc; }
    void ReleaseDC(CDC*) override {}
    void Invalidate(LPCRECT lpRect, BOOL) override {
        ++m_nInvalidations;
        if (lpRect)
            m_invalid.push_back(*lpRect);
    }
    void SetCapture(BOOL bCapture) override { m_bCaptured = bCapture; }
    void SetStatusText(const CString& strText) override { m_strStatus = strText; }
    // The parent of the page's form controls: none unless a test gives one.
    HWND GetSafeHwnd() override { return m_hWndParent; }
    CFont* GetFormFont(BOOL bFixed) override;

    // Fills the client area with the colour, as the view's background erasing does.
    void Erase(COLORREF cr);
    COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }
    CDC& DC() { return m_dc; }

    int m_nWidth, m_nHeight;
    int m_nScrollY = 0;
    std::vector<int> m_scrolls;
    CSize m_sizeTotal, m_sizeLine;
    BOOL m_bScrollBar = TRUE;
    int m_nInvalidations = 0;
    std::vector<CRect> m_invalid;
    BOOL m_bCaptured = FALSE;
    CString m_strStatus;
    HWND m_hWndParent = nullptr;

private:
    CFont m_fixedFont, m_proportionalFont;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
};

// A page with its owner: the bytes arrive in the pieces given, then the end of the data.
class CTestPage {
public:
    // The view must outlive the page; it is put in place of the web view while the page lives.
    CTestPage(CTestPageView& view, const char* pszUrl, BOOL bPlainText);
    ~CTestPage();

    void Arrive(const std::string& strBytes);
    void Complete();
    // Paints the page as the view's paint event does.
    void Paint();

    CHtmlPage* Page() const { return m_pPage; }
    CWebObject* Owner() const { return m_pOwner.get(); }

private:
    CTestPageView& m_view;
    std::unique_ptr<CWebObject> m_pOwner;
    CHtmlPage* m_pPage; // owned by the owner
};

// The site of every web object in these tests: stopped, so nothing is fetched.
class CStoppedSite : public CWebObjectSite {
public:
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override {
        strUser.Empty();
        strPassword.Empty();
        strOrigin.Empty();
    }
    void SetCredentials(const CString&, const CString&, const CString&) override {}
    BOOL IsStopped() override { return TRUE; }
    void SetPendingReleased(BOOL) override {}
    void CancelPending() override {}
    void ActivatePendingPage() override {}
    void AddDownload(CWebObject*) override {}
    void RemoveDownload(CWebObject*) override {}
    void ShowTransferStatus(int, const CString&) override {}
};

// One line per item: kind, x, y, flags, and its text.
std::string DumpItems(const CHtmlPage& page);
std::string DescribeItem(const CHtmlPage& page, int i);

// Extents measured as the page measures them: the page's font for a size byte and style flags.
struct CFontMetrics {
    int nAscent;
    int nHeight;
    CSize sizeM;
    int nSpace;
};
CFontMetrics MeasureFont(CDC& dc, int nSize, int nFlags, int nFontSize = 12);
int TextWidth(CDC& dc, int nSize, int nFlags, const std::string& strText, int nFontSize = 12);
