// CFont, CreateFontIndirect and the mapping of a LOGFONT to an installed face.
#include "platform/gdi/Font.h"

#include "platform/classlib/String.h"
#include "platform/gdi/GdiData.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns Windows font descriptions into Qt fonts and into GDI font handles. The handle side stores
// a LOGFONT in the handle table; choosing a family and a pixel size happens in AfxFontFromLogFont,
// which starts from the font AfxDialogFont builds and then overrides size, weight and style. Sizes
// given in points rest on the screen's resolution, and steps that measure a font are skipped when
// no GUI application exists. CFont adds ownership of the handle through Attach.
bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

int ScreenDpi() {
    if (HaveGui())
        if (QScreen* pScreen = QGuiApplication::primaryScreen())
            return static_cast<int>(pScreen->logicalDotsPerInchY() + 0.5);
    return 96;
}

// Works in 64 bits so that the product cannot overflow, and adds half the divisor to round to
// nearest: 8 * 96 / 72 gives (768 + 36) / 72 = 11. A zero divisor gives 0.
int MulDivRound(int a, int b, int c) {
    return c ? static_cast<int>((static_cast<long long>(a) * b + (c / 2)) / c) : 0;
}

// The clear plus a copy of at most LF_FACESIZE - 1 characters keeps the name terminated; null
// leaves it empty, so the family decides the face later.
void SetFaceName(LOGFONT& lf, const char* pszFace) {
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    if (pszFace)
        std::strncpy(lf.lfFaceName, pszFace, LF_FACESIZE - 1);
}

// A face name without its terminator is cut at the array's end.
std::string FaceName(const LOGFONT& lf) {
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

} // namespace

int AfxScreenLogPixels() {
    return ScreenDpi();
}

QFont AfxDialogFont(LPCSTR lpszFace, WORD wPointSize) {
    CString strFace = lpszFace && *lpszFace ? lpszFace : "MS Sans Serif";
    const char* pszFamily = strFace;
    if (!strFace.CompareNoCase("MS Sans Serif") || !strFace.CompareNoCase("MS Shell Dlg") ||
        !strFace.CompareNoCase("MS Shell Dlg 2") || !strFace.CompareNoCase("Arial") ||
        !strFace.CompareNoCase("Helv") || !strFace.CompareNoCase("System"))
        pszFamily = "Liberation Sans";
    else if (!strFace.CompareNoCase("Courier New") || !strFace.CompareNoCase("Courier"))
        pszFamily = "Liberation Mono";
    else if (!strFace.CompareNoCase("Times New Roman"))
        pszFamily = "Liberation Serif";
    QFont font(QString::fromUtf8(pszFamily));
    // Windows sizes a point font by LOGPIXELSY: height = points * dpi / 72, rounded.
    font.setPixelSize(std::max(1, MulDivRound(wPointSize ? wPointSize : 8, ScreenDpi(), 72)));
    return font;
}

QFont AfxFontFromLogFont(const LOGFONT& lf) {
    std::string strFace = FaceName(lf);
    const int nFamily = lf.lfPitchAndFamily & 0xF0;
    // Without a face the family picks one, as the font mapper does.
    if (strFace.empty()) {
        // A name set here still goes through AfxDialogFont's mapping; with neither case the name
        // stays empty and ends as the sans face.
        if (nFamily == FF_ROMAN)
            strFace = "Times New Roman";
        else if (nFamily == FF_MODERN || (lf.lfPitchAndFamily & 0x0F) == FIXED_PITCH)
            strFace = "Courier New";
    }
    QFont font = AfxDialogFont(strFace.c_str(), 8);
    if (nFamily == FF_ROMAN)
        font.setStyleHint(QFont::Serif);
    else if (nFamily == FF_MODERN)
        font.setStyleHint(QFont::TypeWriter);
    else if (nFamily == FF_SWISS)
        font.setStyleHint(QFont::SansSerif);
    if (lf.lfHeight < 0) {
        font.setPixelSize(static_cast<int>(std::max<LONG>(1, -lf.lfHeight)));
    } else if (lf.lfHeight > 0) {
        // A cell height includes the internal leading: scale the em so that ascent + descent fits.
        font.setPixelSize(static_cast<int>(lf.lfHeight));
        // Measures at the requested size first, then scales: for height 16 and a measured cell of
        // 18, 16 * 16 / 18 rounds to 14.
        if (HaveGui()) {
            const QFontMetrics metrics(font);
            const int nCell = metrics.ascent() + metrics.descent();
            if (nCell > 0)
                font.setPixelSize(
                    std::max(1, static_cast<int>(std::lround(double(lf.lfHeight) * lf.lfHeight / nCell))));
        }
    }
    const LONG nWeight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, FW_HEAVY);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    // Stretch is a percentage of the natural average width, so size, weight and slant must be set
    // before measuring: a width of 6 against 8 gives 75.
    if (lf.lfWidth > 0 && HaveGui()) {
        const int nNatural = QFontMetrics(font).averageCharWidth();
        if (nNatural > 0)
            font.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100 / nNatural), 1, 4000));
    }
    return font;
}

HFONT CreateFontIndirect(const LOGFONT* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HFONT>(CGdiHandleTable::Add(std::make_shared<CFontData>(*lplf)));
}

HFONT AfxDefaultGuiFont() {
    // Built once, on the first call, so its height keeps the resolution of that moment. The stock
    // flag makes DeleteObject report success and leave the handle in place.
    static const HFONT s_hFont = [] {
        LOGFONT lf{};
        lf.lfHeight = -AfxDialogFont("MS Sans Serif", 8).pixelSize();
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        SetFaceName(lf, "MS Sans Serif");
        auto pFont = std::make_shared<CFontData>(lf);
        pFont->m_bStock = true;
        return static_cast<HFONT>(CGdiHandleTable::Add(std::move(pFont)));
    }();
    return s_hFont;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    return Attach(::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*) {
    LOGFONT lf{};
    // Tenths of a point at 72 points per inch give the divisor 720: 80 at 96 dpi is 10.67, so 11,
    // negated to mean em height rather than cell height.
    lf.lfHeight = -std::max(1, static_cast<int>(std::lround(nPointSize * ScreenDpi() / 720.0)));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, lpszFaceName);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    return GetObject(sizeof(LOGFONT), pLogFont);
}
