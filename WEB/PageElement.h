// CPageElement: what a retrieval shows (a page, an image, an icon), with a harmless default for each
// operation; GetActiveWebView.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <memory>

class CDC;
class CUrl;
class CWebObject;
class CWnd;

class CPageElement {
public:
    // Relayout needed, not busy, not complete, not paint-only; the view window is the active view's.
    explicit CPageElement(CWebObject* pOwner);
    // The owning web object deletes its element.
    virtual ~CPageElement();
    CPageElement(const CPageElement&) = delete;
    CPageElement& operator=(const CPageElement&) = delete;

    // After each block of data is appended to the owner's buffer, and once more at the end.
    virtual void OnDataArrived();
    virtual void OnDataComplete();
    // Forces a new layout at the next paint: invalidates the whole active view with erasing.
    virtual void Redraw();
    // Lays out and paints; a null DC asks for layout only.
    virtual BOOL Draw(CDC* pDC);
    virtual CString GetTitle();
    // Adds the element's width to *px once its size is known.
    virtual int Advance(int* px, int* py);
    virtual int GetBounds(CRect* pRect);
    virtual BOOL IsSizePending();
    virtual void ScrollToAnchor(LPCTSTR pszAnchor);
    // Commands of the page's form controls (23000 to 27096).
    virtual void OnCommand(UINT nID);
    // Points are in page coordinates.
    virtual void OnMouseMove(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    // The link under the point, or null.
    virtual std::unique_ptr<CUrl> GetUrlAt(int x, int y);
    // Over a link: shows it in the status bar and returns the link cursor; null lets the view choose.
    virtual HCURSOR ShowLinkAt(int x, int y);
    virtual CString GetTextAt(int x, int y);
    // The web object of the image under the point (not owned), or null.
    virtual CWebObject* GetImageAt(int x, int y);
    virtual void SaveImageAt(int x, int y);
    // FALSE: the view fills its background colour itself.
    virtual BOOL DrawBackground(CDC* pDC);
    virtual BOOL HasBackgroundImage();
    virtual void ReadDisplaySettings();
    virtual BOOL HasSelection();
    virtual void CopySelection();
    // bAgain is 0 for a search started from the find dialog, 1 for Find Next.
    virtual void Find(BOOL bAgain, CString strText, BOOL bSearchDown, BOOL bMatchCase, BOOL bWholeWord);
    virtual BOOL IsComplete();
    virtual void UncacheEmbedded();
    virtual void Stop();

protected:
    CWebObject* m_pOwner; // not owned: the retrieval whose buffer holds this element's data
    int m_bRelayout;      // lay out again before painting
    int m_bBusy;          // drawing in progress; guards re-entry
    int m_bComplete;      // the element has all it needs
    HWND m_hWnd;          // the active view when the element was made, or null
    int m_bPaintOnly;     // layout finished, only painting remains
};

// The main frame's active view, or null when there is no main frame or no active view.
CWnd* GetActiveWebView();
