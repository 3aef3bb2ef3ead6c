// CWebView: the web browser's only view. It draws the document's current page, fills the background,
// routes mouse, keys and scrolling to the page's element, and offers the pop-up menu.
#pragma once

#include "WEB/PageViewSite.h"
#include "platform/classlib/String.h"
#include "platform/docview/ScrollView.h"
#include "platform/gdi/Font.h"

#include <vector>

class CFindReplaceDialog;
class CWebDoc;
class CWebObject;
class CPageElement;

// Commands of the view and of its pop-up menu.
#define ID_POPUP_FOLLOW 32772
#define ID_POPUP_FOLLOW_NEW_VIEWER 32773
#define ID_POPUP_SAVE_TARGET 32782
#define ID_POPUP_SAVE_IMAGE 32783
#define ID_POPUP_OPEN 32784
#define ID_POPUP_LINK_TO_DOC 32793
// The pop-up menu's handler programs: one id each from here.
#define ID_POPUP_HANDLER_FIRST 40000
// The page's form controls.
#define ID_FORM_FIRST 23000
#define ID_FORM_LAST 27096

class CWebView : public CScrollView, public CPageViewSite {
    DECLARE_DYNCREATE(CWebView)

public:
    CWebView();
    ~CWebView() override;

    CWebDoc* GetDocument() const;

    void OnDraw(CDC* pDC) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // What the page needs of its view.
    void GetClientRect(LPRECT lpRect) override;
    int GetScrollY() override;
    void ScrollToY(int y) override;
    void SetScrollSizes(CSize sizeTotal, CSize sizePage, CSize sizeLine) override;
    void EnableVerticalScrollBar(BOOL bEnable) override;
    CDC* GetDC() override;
    void ReleaseDC(CDC* pDC) override;
    void Invalidate(LPCRECT lpRect, BOOL bErase) override;
    void SetCapture(BOOL bCapture) override;
    void SetStatusText(const CString& strText) override;
    HWND GetSafeHwnd() override { return m_hWnd; }
    CFont* GetFormFont(BOOL bFixed) override { return bFixed ? &m_fixedFont : &m_proportionalFont; }

    // The pop-up menu at a client point, as a right-button release opens it.
    void ShowPopupMenu(CPoint point);

    // The handler entries and the text under the pointer of the last pop-up menu.
    const std::vector<CString>& GetHandlerEntries() const { return m_handlerEntries; }
    const CString& GetPointerText() const { return m_strPointerText; }
    CPoint GetMenuPoint() const { return m_ptMenu; }
    CFont& GetFixedFont() { return m_fixedFont; }
    CFont& GetProportionalFont() { return m_proportionalFont; }

protected:
    // The current page's element while no page is pending, else null: the view leaves the old page alone
    // during a navigation.
    CPageElement* ActiveElement() const;
    CWebObject* CurrentPage() const;
    CPageElement* CurrentElement() const;
    CPoint PagePoint(CPoint point);
    void FollowWithNewViewer();
    // The arrow, then the cursor the page asks for at the pointer.
    void ChooseCursor();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnEraseBkgndMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQueryNewPaletteMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaletteChangedMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    afx_msg void OnEditFind();
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateEditFind(CCmdUI* pCmdUI);
    afx_msg void OnEditFindNext();
    afx_msg void OnUpdateEditFindNext(CCmdUI* pCmdUI);
    afx_msg void OnSavePageToDisk();
    afx_msg void OnUpdateSavePageToDisk(CCmdUI* pCmdUI);
    afx_msg void OnLoadPageFromDisk();
    afx_msg void OnStop();
    afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
    afx_msg void OnFollow();
    afx_msg void OnFollowNewViewer();
    afx_msg void OnSaveTarget();
    afx_msg void OnSaveImage();
    afx_msg void OnOpen();
    afx_msg void OnLinkToDocument();
    afx_msg void OnFormCommand(UINT nID);

    CPoint m_ptMenu{0, 0};                       // page point of the last pop-up menu or shift-click
    CFindReplaceDialog* m_pFindDialog = nullptr; // while the Find dialog is open (it deletes itself)
    BOOL m_bSearchDown = TRUE;                   // the find states the last search used
    BOOL m_bMatchCase = FALSE;
    BOOL m_bWholeWord = FALSE;
    CString m_strFindText;
    std::vector<CString> m_handlerEntries; // handlers of the last pop-up menu (commands 40000 and up)
    CString m_strPointerText;              // the text under the pointer when that menu opened
    CFont m_fixedFont;                     // fonts of the page's form controls
    CFont m_proportionalFont;
    std::vector<CDC*> m_siteDCs; // DCs handed to the page, until it releases them

    DECLARE_MESSAGE_MAP()
};

// "WM_POPUP_CLOSED", posted by the view after its pop-up menu closed, and "commdlg_FindReplace", the
// Find dialog's notification. Registered by the first view.
extern UINT g_nPopupClosedMessage;
extern UINT g_nFindReplaceMessage;
