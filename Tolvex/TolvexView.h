// CTolvexView: the gopher client's view, a text view that hosts the item list. A directory or search
// listing fills it with the list; a text document or a phone-book answer shows in the text view's own
// lines, the list shrunk to nothing. It carries the view modes, the history moves, Refresh and Stop, and
// the Edit commands on the listing; on a text document they fall through to the text view's.
#pragma once

#include "Tolvex/GopherSocket.h"
#include "framework/TextView/TextView.h"

class CFindReplaceDialog;
class CTolvexDoc;

class CTolvexView : public CTextView, public CGopherTextTarget {
    DECLARE_DYNCREATE(CTolvexView)

public:
    CTolvexView();
    ~CTolvexView() override;

    CTolvexDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // The text lines of a text document or a phone-book answer.
    void AddTextLine(const CString& strLine) override;
    void ClearText() override;
    void FocusText() override;

    // The list window: shrunk to nothing for text, or given back its remembered size.
    void HideList();
    void ShowListAgain();

    // The entry points of the item list's context menu.
    void CopySelection();
    void ShowLargeIcons() { SetViewMode(GOPHER_VIEW_LARGE); }
    void ShowSmallIcons() { SetViewMode(GOPHER_VIEW_SMALL); }
    void ShowList() { SetViewMode(GOPHER_VIEW_LIST); }
    void ShowDetails() { SetViewMode(GOPHER_VIEW_DETAILS); }
    void ShowDirectoryProperties();
    void RefreshDirectory();
    void SaveSelectionToDisk();
    void ShowItemProperties();

    // Shows the level m_nHistoryDepth again: from its saved lists, or fetched anew.
    void MoveToHistoryLevel();
    void SetViewMode(int nMode);

    // One search of the listing with the stored options and text; a text document searches its text.
    void FindNext() override;

    int m_cxListArea = 0;
    int m_cyListArea = 0;
    // Clear while a drag of items runs, so that no second drag starts while its data is fetched.
    BOOL m_bDragEnabled = TRUE;

    // Find in the listing: the open dialog (it deletes itself) and what it last asked for, kept for the
    // life of the view. m_bRepeatSearch is set while Find Next runs a search.
    CFindReplaceDialog* m_pFindDialog = nullptr;
    BOOL m_bSearchDown = TRUE;
    BOOL m_bMatchCase = FALSE;
    BOOL m_bWholeWord = FALSE;
    BOOL m_bRepeatSearch = FALSE;
    CString m_strFindWhat;

protected:
    // LVN_BEGINDRAG of the list window drags the selected text and file items out.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnViewLargeIcons() { ShowLargeIcons(); }
    afx_msg void OnViewSmallIcons() { ShowSmallIcons(); }
    afx_msg void OnViewList() { ShowList(); }
    afx_msg void OnViewDetails() { ShowDetails(); }
    afx_msg void OnUpdateViewMode(CCmdUI* pCmdUI);
    afx_msg void OnPrevious();
    afx_msg void OnUpdatePrevious(CCmdUI* pCmdUI);
    afx_msg void OnNext();
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnRefresh() { RefreshDirectory(); }
    afx_msg void OnStop();
    afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
    afx_msg void OnSelectAll();
    afx_msg void OnInvertSelection();
    afx_msg void OnUpdateInvertSelection(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnected(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTextDocument(CCmdUI* pCmdUI);
    afx_msg void OnUpdateItemSelected(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSavable(CCmdUI* pCmdUI);
    afx_msg void OnEditCopy() { CopySelection(); }
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnEditFind();
    afx_msg void OnFindNextItem();
    afx_msg void OnUpdateFindNextItem(CCmdUI* pCmdUI);
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSaveToDisk() { SaveSelectionToDisk(); }
    afx_msg void OnItemProperties() { ShowItemProperties(); }
    afx_msg void OnDirectoryProperties() { ShowDirectoryProperties(); }
    afx_msg void OnOptions();
    afx_msg void OnSaveToTessaly();

    DECLARE_MESSAGE_MAP()

private:
    CGopherSocket* Engine() const;
    CGopherListCtrl* List() const;
    BOOL IsConnected() const;
    BOOL IsTextDocument() const;
    // The find dialog's notification, "commdlg_FindReplace".
    static UINT s_nFindReplaceMessage;
    // The selected items that Copy and a drag take: text files and files, in the list's order. FALSE
    // for none.
    BOOL CollectCopyItems(CStringArray& hosts, CStringArray& ports, CStringArray& selectors,
                          CStringArray& plusMarks, CStringArray& names) const;
    // Copy of the selected items: each fetched into its file, then the clipboard offers them.
    void CopyItems();
};
