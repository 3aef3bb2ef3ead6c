// CPageViewSite: what a page element needs of the view that shows it. The web view implements it;
// tests give a stand-in with SetPageViewOverride.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CDC;
class CFont;

class CPageViewSite {
public:
    virtual ~CPageViewSite() = default;

    virtual void GetClientRect(LPRECT lpRect) = 0;
    virtual int GetScrollY() = 0;
    virtual void ScrollToY(int y) = 0;
    // The view's scroll sizes in text mapping mode; the vertical bar's arrows on or off.
    virtual void SetScrollSizes(CSize sizeTotal, CSize sizePage, CSize sizeLine) = 0;
    virtual void EnableVerticalScrollBar(BOOL bEnable) = 0;
    // A device context on the view's client area, until ReleaseDC.
    virtual CDC* GetDC() = 0;
    virtual void ReleaseDC(CDC* pDC) = 0;
    // A rectangle of the client area (null: all of it) to be painted again.
    virtual void Invalidate(LPCRECT lpRect, BOOL bErase) = 0;
    // Mouse capture for a selection drag.
    virtual void SetCapture(BOOL bCapture) = 0;
    // The status bar's text, shown through the view's document.
    virtual void SetStatusText(const CString& strText) = 0;
    // The owner of the page's message boxes and the parent of its form controls.
    virtual HWND GetSafeHwnd() = 0;
    // The font of the form controls: fixed-pitch for edits, else proportional; null: the system's.
    virtual CFont* GetFormFont(BOOL bFixed) {
        (void)bFixed;
        return nullptr;
    }
};

// The active web view's site, or the override; null when neither exists.
CPageViewSite* GetActivePageView();
// Tests put a stand-in in place of the view (null: the view again).
void SetPageViewOverride(CPageViewSite* pSite);
