// CHtmlPage: an HTML or plain-text page, read and laid out as its bytes arrive, then drawn, hit
// tested, selected, searched and copied. One class over several files: HtmlLayout.cpp (tables, the
// drawing cycle and the layout primitives), HtmlReader.cpp (the character loop, entities, attributes,
// tag recognition), HtmlFormatTags.cpp, HtmlLinkTags.cpp and HtmlFormTags.cpp (the tag actions),
// HtmlDraw.cpp (painting, background, links), HtmlSelect.cpp (hit tests, selection, the word under
// the mouse) and HtmlFind.cpp (Find and Copy).
#pragma once

#include "WEB/HtmlRecords.h"
#include "WEB/PageElement.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"

#include <memory>
#include <vector>

class CDC;
class CFont;
class CFormElement;
class CFormSelect;
class CPageViewSite;
class CUrl;

class CHtmlPage : public CPageElement {
public:
    // How the page makes the web object of an embedded item (kind 4, an image); tests put a stand-in
    // in place, null restores the real one. The page owns what it returns.
    typedef CWebObject* (*EmbeddedFactory)(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x,
                                           int y, BOOL bEraseFlag);
    static void SetEmbeddedFactory(EmbeddedFactory pFactory);
    // An embedded item (kind 4) of pParent through the factory; takes over pUrl.
    static CWebObject* NewEmbeddedObject(std::unique_ptr<CUrl> pUrl, CWebObject* pParent, int x, int y,
                                         BOOL bEraseFlag);

    CHtmlPage(CWebObject* pOwner, int bPlainText);
    ~CHtmlPage() override;

    // CPageElement.
    void OnDataArrived() override;
    void OnDataComplete() override;
    BOOL Draw(CDC* pDC) override;
    CString GetTitle() override;
    void ScrollToAnchor(LPCTSTR pszAnchor) override;
    void Stop() override;
    // Whether an image of the page is still coming in: its connection is open though the text is all laid out.
    BOOL IsRetrievingEmbedded() const;
    void OnCommand(UINT nID) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    std::unique_ptr<CUrl> GetUrlAt(int x, int y) override;
    HCURSOR ShowLinkAt(int x, int y) override;
    CString GetTextAt(int x, int y) override;
    CWebObject* GetImageAt(int x, int y) override;
    void SaveImageAt(int x, int y) override;
    BOOL DrawBackground(CDC* pDC) override;
    BOOL HasBackgroundImage() override;
    void ReadDisplaySettings() override;
    BOOL HasSelection() override;
    void CopySelection() override;
    void Find(BOOL bNext, CString strText, BOOL bDown, BOOL bMatchCase, BOOL bWholeWord) override;
    void UncacheEmbedded() override;

    // Sends the form's controls as its action asks; nControl is the control that was clicked.
    void SubmitForm(int nForm, int nControl);
    // Bytes below 32 or above 127 and the URL's own punctuation as "%XX", a space as "+".
    static CString UrlEncode(const char* pszText);

    // What the page holds, for its callers and its tests.
    int GetItemCount() const { return m_nItems; }
    const LayoutItem& GetItem(int i) const { return m_aItems[static_cast<size_t>(i)]; }
    int GetLinkCount() const { return m_nLinks; }
    const LinkRecord& GetLink(int i) const { return m_aLinks[static_cast<size_t>(i)]; }
    int GetEmbeddedCount() const { return m_nEmbedded; }
    CWebObject* GetEmbedded(int i) const { return m_apEmbedded[static_cast<size_t>(i)].get(); }
    const EmbeddedInfo& GetEmbeddedInfo(int i) const { return m_aEmbeddedInfo[static_cast<size_t>(i)]; }
    int GetControlCount() const { return m_nControls; }
    CFormElement* GetControl(int i) const { return m_apControls[static_cast<size_t>(i)].get(); }
    int GetFormCount() const { return m_nForms; }
    const CString& GetFormAction(int i) const { return m_astrFormAction[i]; }
    BOOL IsFormGet(int i) const { return m_abFormGet[i]; }
    CWebObject* GetBackground() const { return m_pBackground.get(); }
    const CUrl* GetBaseUrl() const { return m_pBaseUrl.get(); }
    CSize GetDocSize() const { return m_sizeDoc; }
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetLinkColor() const { return m_crLink; }
    const char* GetText(const LayoutItem& item) const;
    // The selected text as Copy puts it on the clipboard.
    CString GetSelectedText();
    // The text an item stands for (text runs their bytes; characters, numbers their shown text).
    CString GetItemText(int i) const;

    // Hit tests in page coordinates.
    int FirstItemNear(int y) const;
    int FindLinkAt(POINT p, int* pItem);
    int FindEmbeddedAt(POINT p);
    BOOL HitTestChar(int x, int y, int* pItem, int* pOffset);

    // "#RRGGBB" or "RRGGBB" as the number 0xRRGGBB.
    static int ParseHexColor(const char* s);

protected:
    // Layout (HtmlLayout.cpp).
    void ResetLayout();
    void ResetRun();
    int AddItem();
    void FinishLine();
    void FlushWord();
    void AddChar(char ch);
    void PlaceImage(int nIndex);
    void LineBreak();
    void NewLine();
    void ParagraphBreak();
    void ParagraphBreakOnce();
    void SelectFont(const LayoutItem* pItem, BOOL bForce);
    void CreateFont(const LayoutItem* pItem);
    void AddLink(const LinkRecord& src);
    int FindAnchor(const char* pszName) const;
    const char* FindChar(const char* pFrom, char ch) const;
    const char* FindText(const char* pFrom, const char* pszText) const;
    // How far from pFrom the bytes are white space (or line ends); the end of the data when they reach it.
    const char* SkipWhite(const char* pFrom, BOOL bLineEnds) const;
    BOOL SkipSpace();
    void FinishData();
    void UpdateScrollSizes();
    // Bounds of an embedded item: an empty rectangle at its place when its element tells nothing.
    CRect GetEmbeddedBounds(int nIndex) const;
    int ItemWidth(const LayoutItem& item) const;
    CSize Measure(const char* p, int n) const;
    // The extent of the n bytes of a run at p in the selected font, from the extent kept of the run's
    // beginning when there is one; bPlain: the bytes are all ASCII without NUL.
    struct CRunExtent {
        CSize size;
        BOOL bPlain;
    };
    CRunExtent RunExtent(const char* p, int n) const;
    void KeepRunExtent(const char* p, int n, const CRunExtent& extent);
    int SpaceWidth() const;
    int Offset(const char* p) const;
    const char* Buffer() const;

    // The reader (HtmlReader.cpp).
    void ParseAndLayout();
    int ProcessTag();
    char DecodeEntity(const char** ppPos) const;
    char* CopyText(char* pBuf, int nSize, const char* pSrc, int n) const;
    BOOL ReadAttribute();
    void StartRun();
    void CollapseWhiteSpace();
    BOOL AttributeIs(const char* pszName) const;
    BOOL ValueIs(const char* pszValue) const;
    int ValueAsInt() const;
    BOOL AtTagEnd() const;
    int RunTagAction(int nId, BOOL bEnd, BOOL& bSkip);

    // Formatting tags (HtmlFormatTags.cpp).
    void CountItalic(BOOL bEnd);
    void CountBold(BOOL bEnd);
    void CountFixed(BOOL bEnd);
    void CountUnderline(BOOL bEnd);
    void CloseImplicitList();
    int OnParagraph();
    int OnHeading(int nId, BOOL bEnd);
    int OnRule();
    void OpenList(int nKind);
    void CloseList();
    void OnListItem(BOOL bEnd);
    int OnFont();
    int OnBaseFont();
    int OnTitle();
    int OnComment();
    void ChooseLineAlign();
    void SetFontScale(int nScale);

    // Links, images and the body (HtmlLinkTags.cpp).
    int OnBase();
    int OnBody();
    int OnAnchor();
    int OnImage();
    std::unique_ptr<CUrl> ResolveUrl(const char* pszText) const;
    // The tag's object of an earlier pass, by the tag's offset; -1 when this tag made none.
    int FindEmbeddedByTag(int nTagOffset) const;
    int FindControlByTag(int nTagOffset) const;

    // Form tags (HtmlFormTags.cpp).
    int OnForm(BOOL bEnd);
    int OnInput();
    int OnTextArea();
    int OnSelect(BOOL bEnd);
    int OnOption(BOOL& bSkip);
    int OnIsIndex();
    void PlaceControl(int nIndex);
    int AddControlItem(int nControl);
    int StoreControl(CFormElement* pControl, int nTagOffset);
    int MakeEmbedded(std::unique_ptr<CUrl> pUrl, int nAlign, int nFlags, int nControl, int nTagOffset);
    // Finds the '>' of a tag whose object already exists and moves there.
    int SkipToTagEnd();

    // Painting (HtmlDraw.cpp).
    void PaintItems();
    void PaintSelectedItem(int i);
    void AddLinkRect(const RECT& r);
    void DrawItemText(const LayoutItem& item, const char* p, int n, int x, int y);

    // Selection (HtmlSelect.cpp).
    void UpdateSelection(BOOL bFromPoints);
    // [from, to) of item i's selected bytes; FALSE when none.
    BOOL GetSelectedRange(int i, int* pFrom, int* pTo) const;
    BOOL IsTextRun(int i) const;
    void ClearSelection();
    BOOL SelectionContains(POINT p) const;
    void ComputeSelectionRects(std::vector<CRect>& rects);
    CDC* BeginMeasure();
    void EndMeasure();

    // Form commands (HtmlFind.cpp).
    void ResetForm(int nForm);
    void ClickRadio(int nIndex);

public:
    // Page flags and base fields, readable for tests.
    int m_nPageFlags = 0;
    BOOL m_bPlainText;
    BOOL m_bAllData = FALSE;
    CString m_strTitle;
    CRect m_rectClient;
    int m_nScrollY = 0;

protected:
    int m_nParaAlign = ALIGN_LEFT;
    int m_nCenterAlign = ALIGN_LEFT;
    int m_nLineAlign = ALIGN_LEFT;
    int m_nLineStart = -1;
    int m_nLastWidth = 0;
    std::vector<LayoutItem> m_aItems; // records are kept and reused after m_nItems goes back to 0
    int m_nItems = 0;
    std::vector<int> m_anLineStarts; // items that begin a line, in order
    LayoutItem m_curItem;
    LayoutItem m_nextItem;
    const char* m_pCur = nullptr;
    const char* m_pEnd = nullptr;
    int m_nPenX = 0, m_nPenY = 0;
    int m_nLineBottom = 0;
    int m_nLineTop = 0;
    int m_nBaseline = 0;
    CSize m_sizeDoc;
    int m_nLeftMargin = 12;
    // A zero word stands before the first level, so the innermost kind reads 0 with no list open.
    int m_aListKindWords[HTML_MAX_LISTS + 1] = {};
    int* const m_aListKind = m_aListKindWords + 1;
    int m_aListCount[HTML_MAX_LISTS] = {};
    int m_aListIndent[HTML_MAX_LISTS] = {};
    int m_nListDepth = 0;
    int m_nListOverflow = 0; // list levels opened beyond the stack
    int m_nBoldDepth = 0, m_nItalicDepth = 0, m_nUnderlineDepth = 0, m_nFixedDepth = 0;
    const char* m_pszLiteralEnd = "HTML";
    // The page's fonts, one for each style and size, made once: each new font would be measured anew.
    struct CPageFont {
        int nKey; // the style flags and the size byte
        std::unique_ptr<CFont> pFont;
        CSize sizeM;
        int nAscent;
        int nSpace; // the width of a space
    };
    std::vector<CPageFont> m_aFonts;
    CFont* m_pFont = nullptr;     // the one of m_aFonts selected into m_pDC
    HGDIOBJ m_hOldFont = nullptr; // the DC's own font, selected back at the end of each Draw
    int m_nSpaceWidth = 0;        // of m_pFont
    // The extent of the beginning of the run being read, so that a word more is measured alone.
    int m_nKeptOffset = -1, m_nKeptLength = 0;
    CSize m_sizeKept;
    BOOL m_bKeptPlain = FALSE;
    const CFont* m_pKeptFont = nullptr;
    CString m_strNormalFace;
    CString m_strFixedFace;
    int m_nFontSize = 12;
    int m_nFontScale = 3, m_nBaseFontScale = 3;
    CDC* m_pDC = nullptr;
    CPageViewSite* m_pView = nullptr;
    BOOL m_bBgColorSet = FALSE, m_bLinkColorSet = FALSE, m_bTextColorSet = FALSE;
    BOOL m_bJumpToFragment = FALSE;
    CString m_strFragment;
    std::vector<CRect> m_linkRects; // the link region of the last paint, in page coordinates
    BOOL m_bCaptured = FALSE;
    HCURSOR m_hLinkCursor = nullptr;
    BOOL m_bLinkShown = FALSE;
    int m_nMouseState = 0;
    std::vector<CRect> m_selectionRects; // the highlight of the selection, in page coordinates
    CPoint m_ptPress, m_ptDrag;
    int m_nSelAnchorItem = -1, m_nSelEndItem = -1;
    int m_nSelAnchorChar = -1, m_nSelEndChar = -1;
    BOOL m_bHitInText = FALSE;
    BOOL m_bPaintSelection = FALSE;
    int m_nFindItem = -1, m_nFindChar = -1;
    int m_nFoundItem = -1, m_nFoundChar = -1; // where the last match began
    COLORREF m_crText = 0, m_crLink = 0;
    CSize m_sizeM;
    int m_nMargin = 12;
    int m_nParaSpace = 12;
    BOOL m_bParaBreak = FALSE;
    std::unique_ptr<CUrl> m_pBaseUrl;
    std::vector<LinkRecord> m_aLinks; // HTML_MAX_LINKS records at most
    LinkRecord m_linkPending;
    int m_nLinks = 0;
    std::vector<std::unique_ptr<CFormElement>> m_apControls;
    std::vector<int> m_anControlTag; // offset of the tag that made each control
    int m_nControls = 0;
    int m_nNextControl = 0;
    std::vector<std::unique_ptr<CWebObject>> m_apEmbedded;
    std::vector<EmbeddedInfo> m_aEmbeddedInfo;
    std::vector<int> m_anEmbeddedTag; // offset of the tag that made each embedded item
    int m_nEmbedded = 0;
    int m_nNextEmbedded = 0;
    std::unique_ptr<CWebObject> m_pBackground;
    char m_szAttrName[40] = {};
    char m_szAttrValue[1024] = {};
    BYTE m_abFormGet[HTML_MAX_FORMS] = {};
    CString m_astrFormAction[HTML_MAX_FORMS];
    int m_nForms = 0;
    CFormSelect* m_pCurSelect = nullptr;
    int m_nParseOffset = 0;
    int m_nReadUpTo = 0; // the furthest offset any pass has read to
    BOOL m_bStopParse = FALSE;
    int m_nTagOffset = 0;        // offset of the '<' of the tag being read
    int m_nIncompleteTag = -1;   // offset of the '<' of a tag that waits for more data
    BOOL m_bTagFinal = FALSE;    // and no data can complete it
    int m_nPaintDY = 0;          // subtracted from page y while painting on a DC that is not scrolled
    CDC* m_pMeasureDC = nullptr; // the view's DC taken for a hit test outside Draw

    // What the long scans of this pass found, so that the same scan after the next arrival goes on where it
    // stopped instead of from its start: a tag, a comment or white space that waits for more data is
    // read once, not once per arrival. A scan of its kind for pszText or ch from nFrom found nothing
    // before nClear, and found nFound when that is not -1; the bytes before the end of the data never
    // change.
    enum { SCAN_CHAR, SCAN_TEXT, SCAN_WHITE, SCAN_LINE_ENDS };
    struct CScanMemo {
        int nFrom = -1;
        int nKind = SCAN_CHAR;
        const char* pszText = nullptr;
        char ch = 0;
        int nClear = 0;
        int nFound = -1;
    };
    enum { SCAN_MEMOS = 8, SCAN_MEMO_MIN = 256 };
    mutable CScanMemo m_aScanMemo[SCAN_MEMOS];
    mutable int m_nNextScanMemo = 0;
    mutable BOOL m_bScanMemos = FALSE; // any memo is kept: most pages have no long scan
    CScanMemo* FindScanMemo(const CScanMemo& key) const;
    // Keeps what the scan of key found in its memo, or in a new one when the scan was long.
    void KeepScan(CScanMemo* pMemo, CScanMemo key, int nClear, int nFound) const;
    void ForgetScans();
};
