// CWebAppearancePage: the Appearance page of the Web Options sheet.
#include "WEB/WebAppearancePage.h"

#include "WEB/PageElement.h"
#include "WEB/WebDoc.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

#include <algorithm>
#include <cstring>

namespace {

// Lets the user choose two text items and two colour items, keeps them in the "Settings" profile
// section and draws a sample of the result. OnInitDialog loads the profile into the base class's
// item list and remembers the four item numbers; the other methods reach the values through
// GetItem with those numbers. A change to one text item is copied to the other, so that both hold
// the same size and colour. OnApply relies on this when it saves the pair, then makes the page on
// display read the profile again.
const char* const kStandard = "Standard Text";
const char* const kAnchor = "Anchor Colour";
const char* const kFixed = "Fixed Space Text";
const char* const kBackground = "Background Colour";

// Without an application object the default is returned, so the page can still be filled in.
int ProfileInt(const char* pszEntry, int nDefault) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, nDefault)) : nDefault;
}

CString ProfileString(const char* pszEntry, const char* pszDefault) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfileString("Settings", pszEntry, pszDefault) : CString(pszDefault);
}

// The preview's font for an item: a character height of its size in pixels.
BOOL MakePreviewFont(CFont& font, const CString& strFace, int nSize, BYTE nPitch) {
    LOGFONT lf{};
    // Windows takes a negative height as the height of the characters and a positive one as that
    // of the whole cell, so size 12 is passed as -12.
    lf.lfHeight = -nSize;
    lf.lfWeight = 400;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_TT_ALWAYS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = nPitch;
    // The structure was zeroed above and the last byte of the name is left out of the copy, so a
    // face name that is too long is cut short but still ends in a null.
    std::strncpy(lf.lfFaceName, strFace, sizeof lf.lfFaceName - 1);
    return font.CreateFontIndirect(&lf);
}

} // namespace

CWebAppearancePage::CWebAppearancePage() : CAppearancePage(7, 3, 0) {}

CWebAppearancePage::~CWebAppearancePage() = default;

BOOL CWebAppearancePage::OnInitDialog() {
    int nSize = ProfileInt("Font Size", 0);
    // Covers both a missing entry and a stored 0, since 0 is also the default asked for.
    if (nSize == 0)
        nSize = 12;
    const CString strNormal = ProfileString("Normal Font", "MS Sans Serif");
    const CString strFixed = ProfileString("FixedSpace Font", "Courier New");
    // Colours are stored as plain integers. A COLORREF from RGB uses the low 24 bits, so it
    // survives the casts both ways: RGB(0, 0, 255) is kept as 16711680.
    const auto crText =
        static_cast<COLORREF>(ProfileInt("Text Colour", static_cast<int>(::GetSysColor(COLOR_BTNTEXT))));
    const auto crAnchor =
        static_cast<COLORREF>(ProfileInt("Anchor Colour", static_cast<int>(RGB(0, 0, 255))));
    const auto crBack = static_cast<COLORREF>(
        ProfileInt("Background Colour", static_cast<int>(::GetSysColor(COLOR_BTNFACE))));
    // The items are added before the base page's set-up runs. Both text items start from the same
    // nSize and crText, which puts them in step from the beginning.
    m_nStandardItem = AddFontItem(kStandard, strNormal, nSize, crText, 1, 0, 0, 0, 0);
    m_nAnchorItem = AddColourItem(kAnchor, crAnchor, 1, 0, 0, 0, 0);
    m_nFixedItem = AddFontItem(kFixed, strFixed, nSize, crText, 1, 0, 0, 0, 0);
    m_nBackgroundItem = AddColourItem(kBackground, crBack, 1, 0, 0, 0, 0);
    CAppearancePage::OnInitDialog();
    return TRUE;
}

void CWebAppearancePage::OnFontSizeChanged(int nItem) {
    CAppearancePage::OnFontSizeChanged(nItem);
    // The anchor and background items have no partner to keep in step.
    if (nItem != m_nStandardItem && nItem != m_nFixedItem)
        return;
    CString strName, strFace, strOther, strOtherFace;
    int nSize = 0, nOtherSize = 0;
    COLORREF crColour = 0, crOther = 0;
    GetItem(nItem, strName, strFace, nSize, crColour);
    const int nOther = nItem == m_nStandardItem ? m_nFixedItem : m_nStandardItem;
    GetItem(nOther, strOther, strOtherFace, nOtherSize, crOther);
    // The partner is addressed by the name GetItem returned and keeps its own face. If the
    // standard text goes from 12 to 14, the fixed text becomes 14 in its fixed face.
    SetItemFont(strOther, strOtherFace, nSize);
}

void CWebAppearancePage::OnColourChanged(int nItem) {
    CAppearancePage::OnColourChanged(nItem);
    if (nItem != m_nStandardItem && nItem != m_nFixedItem)
        return;
    CString strName, strFace, strOther, strOtherFace;
    int nSize = 0, nOtherSize = 0;
    COLORREF crColour = 0, crOther = 0;
    GetItem(nItem, strName, strFace, nSize, crColour);
    const int nOther = nItem == m_nStandardItem ? m_nFixedItem : m_nStandardItem;
    GetItem(nOther, strOther, strOtherFace, nOtherSize, crOther);
    // The partner keeps its own face and size and takes over just the colour.
    SetItemFontAndColour(strOther, strOtherFace, nOtherSize, crColour);
}

void CWebAppearancePage::DrawPreview(CDC* pDC) {
    CString strName, strStandardFace, strFixedFace;
    int nStandardSize = 0, nFixedSize = 0, nUnused = 0;
    COLORREF crStandard = 0, crAnchor = 0, crFixed = 0, crBack = 0;
    GetItem(m_nStandardItem, strName, strStandardFace, nStandardSize, crStandard);
    // For the two colour items only the colour matters, so name and face go into the same scratch
    // string.
    GetItem(m_nAnchorItem, strName, strName, nUnused, crAnchor);
    GetItem(m_nFixedItem, strName, strFixedFace, nFixedSize, crFixed);
    GetItem(m_nBackgroundItem, strName, strName, nUnused, crBack);

    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(crBack);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    // Text is drawn with its background filled, so the background colour must match the box or the
    // words would stand on patches of another colour.
    const COLORREF crOldBack = pDC->SetBkColor(crBack);
    const COLORREF crOldText = pDC->GetTextColor();
    // The box ends above the page's controls where the dialog font puts them higher than 200.
    int nBottom = 200;
    // GetWindowRect answers in screen coordinates, hence the conversion. With the control's top at
    // 180 the box ends at 160, leaving a gap of 20; with the top at 250 it stays at 200.
    if (CWnd* pItemBox = GetDlgItem(IDC_APPEARANCE_ITEM)) {
        CRect rcBox;
        pItemBox->GetWindowRect(&rcBox);
        ScreenToClient(&rcBox);
        nBottom = std::min(nBottom, static_cast<int>(rcBox.top) - 20);
    }
    pDC->Rectangle(7, 7, 300, nBottom);
    if (m_bRectsPending)
        SetItemRects(m_nBackgroundItem, 1, 7, 7, 300, nBottom);

    const CString strFirst = "This text contains ";
    const CString strAnchor = "anchors ";
    const CString strFixed = "Fixed space text";
    CFont standardFont, fixedFont;
    MakePreviewFont(standardFont, strStandardFace, nStandardSize, DEFAULT_PITCH);
    MakePreviewFont(fixedFont, strFixedFace, nFixedSize, FIXED_PITCH);
    CFont* pOldFont = pDC->SelectObject(&standardFont);
    pDC->SetTextColor(crStandard);
    pDC->TextOut(10, 10, strFirst);
    // The extent depends on the font selected at the time, so both strings of the first line are
    // measured before the fixed font goes in. If the first is 90 wide, the anchor starts at 100.
    const CSize firstSize = pDC->GetTextExtent(strFirst);
    pDC->SetTextColor(crAnchor);
    pDC->TextOut(10 + firstSize.cx, 10, strAnchor);
    const CSize anchorSize = pDC->GetTextExtent(strAnchor);
    pDC->SelectObject(&fixedFont);
    pDC->SetTextColor(crFixed);
    pDC->TextOut(10, 60, strFixed);
    const CSize fixedSize = pDC->GetTextExtent(strFixed);
    if (m_bRectsPending) {
        SetItemRects(m_nStandardItem, 1, 10, 10, 10 + firstSize.cx, 10 + firstSize.cy);
        SetItemRects(m_nAnchorItem, 1, 10 + firstSize.cx, 10, 10 + firstSize.cx + anchorSize.cx,
                     10 + firstSize.cy);
        SetItemRects(m_nFixedItem, 1, 10, 60, 10 + fixedSize.cx, 60 + fixedSize.cy);
        // Cleared last, because the background rectangle above depends on the same flag.
        m_bRectsPending = FALSE;
    }
    // The old objects must be selected again before the function ends: the pen, brush and fonts
    // are locals, and must not be destroyed while the device context still uses them.
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBack);
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

void CWebAppearancePage::OnApply() {
    CWinApp* pApp = AfxGetApp();
    CString strName, strFace;
    int nSize = 0;
    COLORREF crColour = 0;
    if (pApp) {
        // Size and text colour are saved from the standard item alone, since the fixed item
        // carries the same two values; of the fixed item just the face is written below.
        GetItem(m_nStandardItem, strName, strFace, nSize, crColour);
        pApp->WriteProfileInt("Settings", "Font Size", nSize);
        pApp->WriteProfileString("Settings", "Normal Font", strFace);
        pApp->WriteProfileInt("Settings", "Text Colour", static_cast<int>(crColour));
        GetItem(m_nAnchorItem, strName, strFace, nSize, crColour);
        pApp->WriteProfileInt("Settings", "Anchor Colour", static_cast<int>(crColour));
        GetItem(m_nFixedItem, strName, strFace, nSize, crColour);
        pApp->WriteProfileString("Settings", "FixedSpace Font", strFace);
        GetItem(m_nBackgroundItem, strName, strFace, nSize, crColour);
        pApp->WriteProfileInt("Settings", "Background Colour", static_cast<int>(crColour));
    }
    // The page on display takes the values at once; others read them when they are next set up.
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* pDoc = pFrame ? dynamic_cast<CWebDoc*>(pFrame->GetActiveDocument()) : nullptr;
    CWebObject* pPage = pDoc ? pDoc->GetCurrent() : nullptr;
    // A document may have no current object, and an object may have no element. The profile has
    // been written by this point, so ReadDisplaySettings picks up the new values before the
    // redraw.
    if (pPage && pPage->m_pElement) {
        pPage->m_pElement->ReadDisplaySettings();
        pPage->m_pElement->Redraw();
        if (CView* pView = pFrame->GetActiveView())
            pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    SetModified(FALSE);
    CPropSheetPage::OnApply();
}
