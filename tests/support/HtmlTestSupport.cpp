// The headless web view and page owner of the HTML page tests.
#include "tests/support/HtmlTestSupport.h"

#include "WEB/Url.h"

#include <cstdio>
#include <cstring>

namespace {

// Lets HTML page tests run without a window. The view is a memory bitmap registered as the page
// view override; the page fixture builds a web object around a CHtmlPage, and tests feed it bytes,
// mark its end and paint it. The remaining functions turn the layout into text and measure fonts.
// The view must exist before the page and for as long as the page paints on it.
CStoppedSite g_stoppedSite;

// A web object whose connection state the test sets.
class COwnerObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    void SetClosed(BOOL bClosed) { m_bClosed = bClosed; }
};

LOGFONT PageFont(int nSize, int nFlags, int nFontSize) {
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading. nFontSize counts
    // in tenths: size 9 at 15 gives 13.5, cut to -13.
    lf.lfHeight = -static_cast<LONG>(static_cast<double>(nSize) * nFontSize / 10.0);
    lf.lfWeight = (nFlags & IF_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (nFlags & IF_ITALIC) ? 1 : 0;
    lf.lfUnderline = (nFlags & IF_UNDERLINE) ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_TT_ALWAYS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = (nFlags & IF_FIXED) ? FIXED_PITCH : DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, (nFlags & IF_FIXED) ? "Courier New" : "MS Sans Serif", LF_FACESIZE - 1);
    return lf;
}

} // namespace

CTestPageView::CTestPageView(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
    m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
    Erase(RGB(255, 255, 255));
    SetPageViewOverride(this);
}

CFont* CTestPageView::GetFormFont(BOOL bFixed) {
    CFont& font = bFixed ? m_fixedFont : m_proportionalFont;
    if (!font.GetSafeHandle()) {
        // As the web view makes them.
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = bFixed ? FIXED_PITCH | FF_SWISS : VARIABLE_PITCH | FF_SWISS;
        std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", bFixed ? "Courier New" : "MS Sans Serif");
        font.CreateFontIndirect(&lf);
    }
    return &font;
}

CTestPageView::~CTestPageView() {
    SetPageViewOverride(nullptr);
    // A bitmap should not be deleted while it is selected into a device context, so the old one
    // goes back before the members are destroyed.
    m_dc.SelectObject(m_pOldBitmap);
}

void CTestPageView::Erase(COLORREF cr) {
    // FillSolidRect changes the background colour of the device context, so the old one is saved
    // and put back for later drawing.
    const COLORREF crBk = m_dc.GetBkColor();
    m_dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, cr);
    m_dc.SetBkColor(crBk);
}

CTestPage::CTestPage(CTestPageView& view, const char* pszUrl, BOOL bPlainText) : m_view(view) {
    CWebObject::SetSiteOverride(&g_stoppedSite);
    auto pOwner = std::make_unique<COwnerObject>(std::make_unique<CUrl>(pszUrl), FALSE, CString(), FALSE);
    pOwner->SetClosed(FALSE);
    m_pOwner = std::move(pOwner);
    m_pOwner->m_bHeaderComplete = TRUE;
    m_pOwner->m_bEnded = FALSE;
    m_pPage = new CHtmlPage(m_pOwner.get(), bPlainText);
    // The owner takes the page over, and m_pPage is only a plain pointer for access. The
    // destructor therefore just resets the owner, while the site override is still in place.
    m_pOwner->m_pElement.reset(m_pPage);
    m_pOwner->SetPlaced(TRUE);
}

CTestPage::~CTestPage() {
    m_pOwner.reset();
    CWebObject::SetSiteOverride(nullptr);
}

void CTestPage::Arrive(const std::string& strBytes) {
    // An empty chunk is left out because OnData with no bytes is how Complete signals the end.
    if (!strBytes.empty())
        m_pOwner->OnData(strBytes.data(), static_cast<int>(strBytes.size()));
}

void CTestPage::Complete() {
    static_cast<COwnerObject*>(m_pOwner.get())->SetClosed(TRUE);
    m_pOwner->OnData(nullptr, 0);
}

void CTestPage::Paint() {
    m_view.Erase(m_pOwner->m_crBackground);
    m_pPage->Draw(&m_view.DC());
}

// Gives kind, position, flags and link, then the quoted text or, for other kinds, the length after
// a #. A text item at 8,20 with link 3 ends in (8,20) f0 l3 "Home".
std::string DescribeItem(const CHtmlPage& page, int i) {
    const LayoutItem& item = page.GetItem(i);
    char sz[96];
    std::snprintf(sz, sizeof(sz), "%d (%d,%d) f%d l%d ", item.kind, item.x, item.y, item.flags, item.link);
    std::string strLine = sz;
    if (item.kind == ITEM_TEXT || item.kind == ITEM_LINKTEXT)
        strLine += "\"" + std::string(page.GetText(item), static_cast<size_t>(item.length)) + "\"";
    else
        strLine += "#" + std::to_string(item.length);
    return strLine;
}

std::string DumpItems(const CHtmlPage& page) {
    std::string strOut;
    for (int i = 0; i < page.GetItemCount(); ++i)
        strOut += DescribeItem(page, i) + "\n";
    return strOut;
}

CFontMetrics MeasureFont(CDC& dc, int nSize, int nFlags, int nFontSize) {
    CFont font;
    const LOGFONT lf = PageFont(nSize, nFlags, nFontSize);
    font.CreateFontIndirect(&lf);
    CFont* pOld = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    CFontMetrics metrics{tm.tmAscent, tm.tmHeight, dc.GetTextExtent("M", 1), dc.GetTextExtent(" ", 1).cx};
    dc.SelectObject(pOld);
    return metrics;
}

int TextWidth(CDC& dc, int nSize, int nFlags, const std::string& strText, int nFontSize) {
    CFont font;
    const LOGFONT lf = PageFont(nSize, nFlags, nFontSize);
    font.CreateFontIndirect(&lf);
    CFont* pOld = dc.SelectObject(&font);
    const int cx = dc.GetTextExtent(strText.c_str(), static_cast<int>(strText.size())).cx;
    // The font must be out of the device context before it is destroyed at the end of the
    // function.
    dc.SelectObject(pOld);
    return cx;
}
