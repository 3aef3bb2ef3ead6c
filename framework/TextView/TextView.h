// CTextView: the framework's read-only scrolling text view. Text arrives in pieces, is cut into lines,
// cleaned of terminal escapes, wrapped into display rows and painted in a fixed-pitch font with the
// lines' colour runs; with selection, Copy, drag, Find, the handler pop-up menu and printing.
#pragma once

#include "framework/Parser/AnsiParser.h"
#include "framework/Parser/TextLine.h"
#include "framework/TextView/TextLineList.h"
#include "framework/TextView/TextViewUtil.h"
#include "platform/classlib/String.h"
#include "platform/docview/ScrollView.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/WinGdi.h"

#include <vector>

class CFindReplaceDialog;
class CMenu;

// The suite's Invert Selection command, beside the class library's edit commands.
#define ID_EDIT_INVERT_SELECTION 57645
// The timer that scrolls while a mouse selection is dragged outside the window.
#define TEXTVIEW_AUTOSCROLL_TIMER 666
// The first command of the handler programs in the pop-up menus.
#define TEXTVIEW_FIRST_HANDLER 40000

class CTextView : public CScrollView {
    DECLARE_DYNCREATE(CTextView)

public:
    CTextView();
    ~CTextView() override;

    // One display row: the part of a stored line that it shows.
    struct CRow {
        int nLine;
        int nStart;
        int nLength;
    };

    // Filling. AppendText emits every complete line of what has arrived (CR LF, CR or LF end a line;
    // the last character received waits for the next piece).
    void AppendText(const CString& strText);
    CTextView& AppendString(const char* pszText);
    CTextView& AppendChar(char ch);
    // One line without its line end: cleaned, stored, wrapped, shown.
    void AddLine(const CString& strLine);
    void Clear();
    // Columns per row; -1 follows the window's width. Stored lines keep their rows until a rewrap.
    void SetLineWidth(int nColumns);
    // Bytes from 0x80 are kept in the lines appended from now on, instead of being dropped with the
    // controls (see CAnsiParser::m_bKeepHighBytes).
    void KeepHighBytes(BOOL bKeep) { m_parser.m_bKeepHighBytes = bKeep; }
    // Records a run for the pending line at the pending text's length (nList 0 is the only list).
    void AddRun(BYTE nForeground, BYTE nBackground, int nList = 0);
    // Removes the last line with its runs and rows and returns its text ("" without lines).
    CString RemoveLastLine();
    void SetTextColourIndex(int nIndex);
    void SetBackColourIndex(int nIndex);
    void ClearPalette();
    void AddPaletteColour(COLORREF crColour);

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    int GetRowCount() const { return m_nRowCount; }
    CString GetLineText(int nLine) const;
    // The part of its line that a row shows; "" for a row at or beyond the row count.
    CString GetRowText(int nRow) const;
    // The row record, or a row of line -1 outside the rows.
    CRow GetRow(int nRow) const;
    // The packed runs of a line, or null.
    const WORD* GetLineRuns(int nLine) const { return m_runLists[nLine]; }
    COLORREF GetPaletteColour(int nIndex) const;
    CSize GetCellSize() const { return m_cell; }
    int GetWrapWidth() const { return m_nWrapWidth; }
    int GetLongestRow() const { return m_nLongestRow; }

    // Selection and the commands.
    void SetBlockSelection(int nLeft, int nTop, int nRight, int nBottom);
    void SelectAll();
    BOOL HasSelection() const;
    // Whether the client point lies in the selection.
    BOOL HitTestSelection(CPoint point) const;
    // The selected text (rows joined by CR LF), or null when nothing is selected.
    CHeapText GetSelectedText() const;
    // The word under the client point (or the selection when the point is in it), or null; remembers
    // the word's place as the hot word's.
    CHeapText GetWordAt(CPoint point);
    CRect GetBlockSelection() const { return m_rcBlock; }
    // Line, start column and length of the word selection; start -1 for none.
    void GetWordSelection(int& nLine, int& nStart, int& nLength) const;
    // The hot word that the last pick holds, or null.
    const char* GetHotWord() const { return m_pHotWord.get(); }
    // Line and column of the last match; -1/-1 when the next search starts over.
    CPoint GetFindPosition() const { return CPoint(m_nFindColumn, m_nFindLine); }
    const CString& GetFindText() const { return m_strFindText; }
    // Sets the search as the find dialog would.
    void SetFindOptions(const CString& strText, BOOL bSearchDown, BOOL bMatchCase, BOOL bWholeWord);

    // Hooks: the search of Find Next, and the last changes to the pop-up menu before it shows.
    virtual void FindNext();
    virtual void OnPreparePopupMenu(CMenu* pMenu);

    void OnDraw(CDC* pDC) override;
    // Rows are drawn at their places in the document: on screen the DC's origin follows the scroll
    // position, on paper a page starts at its own origin.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Appending or resizing while the end is in view keeps the end in view.
    BOOL m_bFollowEnd = TRUE;
    // The arrow instead of the I-beam over the text.
    BOOL m_bArrowCursor = FALSE;

protected:
    // The main window's topmost window, which the find dialog keeps from taking input.
    CWnd* TopWindow() const;
    // Opens the modeless find dialog owned by this view with the text and options; the main window takes
    // no input while it is open. Null when the dialog could not be made.
    CFindReplaceDialog* OpenFindDialog(const CString& strText, BOOL bSearchDown, BOOL bMatchCase,
                                       BOOL bWholeWord);
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnEraseBkgndMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditInvertSelection(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditFind(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFindNext(CCmdUI* pCmdUI);
    afx_msg void OnEditSelectAll();
    afx_msg void OnEditInvertSelection();
    afx_msg void OnEditCopy();
    afx_msg void OnEditFind();
    afx_msg void OnFindNext();
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

    // Layout.
    void RecreateFont();
    // Wraps the line into rows at the wrap width; returns the widest row.
    int WrapLine(int nLine, const CString& strText);
    void Relayout(int cx, int cy);
    // -1 keeps the stored client size.
    void UpdateScrollSizes(int cx, int cy);
    void SetContentSize(int nLongest, int nRows);

    // Drawing.
    void DrawSegment(CDC* pDC, int nRow, const CString& strText, int nFirst, int nEnd, int y);
    void SetRunColours(CDC* pDC, int nForeground, int nBackground);

private:
    // The cell whose boundary is nearest to the client point (mouse-selection edges).
    CPoint EdgeCell(CPoint point) const;
    // The cell under the client point.
    CPoint CellAt(CPoint point) const;
    // The first row of a line, or -1.
    int FirstRowOfLine(int nLine) const;
    // The last visible row plus one for a client height: at most the row count.
    int LastVisibleRow(int nClientHeight, int nScrollY) const;
    void EndMouseSelection();
    // The search itself: TRUE when it found a match, which is then selected and shown.
    bool FindMatch();
    void ShowMatch(int nLine, int nColumn, int nLength);
    void ClearSelections();
    void RepaintNow();
    // Fills the handler list and the menu texts for the hot word; TRUE when the last is the best match.
    BOOL LookUpHandlers(CStringArray& texts);
    static CString Cleaned(const CString& strText, CAnsiParser& parser, CTextLine& runs);

    COLORREF m_palette[16] = {};
    int m_nPaletteCount = 0;
    CRect m_rcBlock{0, 0, 0, 0};
    int m_nWordLine = 0, m_nWordStart = -1, m_nWordLength = 0;
    int m_nHotLine = 0, m_nHotStart = -1, m_nHotLength = 0;
    BOOL m_bSelecting = FALSE;
    BOOL m_bInUpdateScrollSizes = FALSE;
    CPoint m_ptAnchor{0, 0};
    std::vector<CString> m_lines;
    std::vector<CRow> m_rows;
    CStringArray m_handlers;
    CTextLineList m_runLists;
    CFont m_font;
    CHeapText m_pHotWord;
    UINT_PTR m_nAutoScrollTimer = 0;
    int m_nFindLine = -1, m_nFindColumn = -1;
    CFindReplaceDialog* m_pFindDialog = nullptr; // not owned: the dialog deletes itself
    CString m_strFindText;
    BOOL m_bSearchDown = TRUE;
    BOOL m_bMatchCase = FALSE;
    BOOL m_bWholeWord = FALSE;
    int m_nClientWidth = 0, m_nClientHeight = 0;
    int m_nRowCount = 0;
    int m_nLongestRow = 0;
    CSize m_cell{1, 1};
    int m_nWrapWidth = 80;
    CString m_strPending;
    // How far the pending text is known to hold no line end, so each piece scans only what is new.
    int m_nPendingScanned = 0;
    CTextLine m_pendingRuns;
    BOOL m_bTimerScroll = FALSE;
    CAnsiParser m_parser;
    int m_nLineWidthSetting = 80;
    COLORREF m_crDefaultText = 0;
    COLORREF m_crDefaultBack = 0;
    LOGFONT m_logFont{};

    DECLARE_MESSAGE_MAP()
};
