// EnumFontFamilies over the installed faces, with the Windows faces that a stand-in serves.
#include "platform/classlib/String.h"
#include "platform/gdi/GdiData.h"
#include "platform/qtbase/QtText.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Reports fonts to a callback under the names Windows programs ask for. InstalledFaces first adds
// the Windows names whose installed counterpart is present, then the real families;
// EnumFontFamilies drops repeats, filters by name and passes on what remains with fixed nominal
// metrics until the callback returns 0. The list is rebuilt on every enumeration.
struct CFace {
    std::string strName;
    DWORD dwType = TRUETYPE_FONTTYPE;
    BYTE nPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    BYTE nCharSet = ANSI_CHARSET;
};

// The Windows faces that the font mapper serves with an installed metric-compatible face.
struct CStandIn {
    const char* pszWindows;
    const char* pszInstalled;
    DWORD dwType;
    BYTE nPitchAndFamily;
};
const CStandIn g_standIns[] = {
    {"Arial", "Liberation Sans", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS},
    {"Courier New", "Liberation Mono", TRUETYPE_FONTTYPE, FIXED_PITCH | FF_MODERN},
    {"MS Sans Serif", "Liberation Sans", RASTER_FONTTYPE, VARIABLE_PITCH | FF_SWISS},
    {"Times New Roman", "Liberation Serif", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_ROMAN},
};

BYTE FamilyOf(const QString& family, bool bFixed) {
    if (bFixed)
        return FIXED_PITCH | FF_MODERN;
    // Names with both words count as sans: "MS Sans Serif" is FF_SWISS, while "Liberation Serif"
    // is FF_ROMAN.
    if (family.contains("Serif", Qt::CaseInsensitive) && !family.contains("Sans", Qt::CaseInsensitive))
        return VARIABLE_PITCH | FF_ROMAN;
    return VARIABLE_PITCH | FF_SWISS;
}

std::vector<CFace> InstalledFaces() {
    std::vector<CFace> faces;
    // QFontDatabase needs a QGuiApplication; without one the list is empty and the enumeration
    // returns 1 without a callback.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return faces;
    const QStringList families = QFontDatabase::families();
    std::set<std::string> installed;
    for (const QString& family : families)
        installed.insert(AfxFromQString(family).str());
    for (const CStandIn& standIn : g_standIns)
        if (installed.count(standIn.pszInstalled))
            faces.push_back(CFace{standIn.pszWindows, standIn.dwType, standIn.nPitchAndFamily, ANSI_CHARSET});
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        CFace face;
        face.strName = AfxFromQString(family).str();
        face.dwType = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        face.nPitchAndFamily = FamilyOf(family, QFontDatabase::isFixedPitch(family));
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        face.nCharSet = systems.contains(QFontDatabase::Latin) ? ANSI_CHARSET : DEFAULT_CHARSET;
        faces.push_back(std::move(face));
    }
    return faces;
}

} // namespace

int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam) {
    if (!LookupDC(hdc) || !lpProc)
        return 0;
    std::set<CString, CStringNoCaseLess> seen;
    // Stays 1 when no face matches, which sets an empty result apart from the 0 of a bad DC or a
    // missing callback.
    int nResult = 1;
    for (const CFace& face : InstalledFaces()) {
        // A name needs room for its terminator in lfFaceName, so one of LF_FACESIZE characters or
        // more is skipped rather than cut. The set ignores case, so a name filter yields at most
        // one callback.
        if (face.strName.size() >= LF_FACESIZE || !seen.insert(CString(face.strName)).second)
            continue;
        if (lpszFamily && CString(face.strName).CompareNoCase(lpszFamily) != 0)
            continue;
        ENUMLOGFONT elf{};
        elf.elfLogFont.lfHeight = -16;
        elf.elfLogFont.lfWeight = FW_NORMAL;
        elf.elfLogFont.lfCharSet = face.nCharSet;
        elf.elfLogFont.lfPitchAndFamily = face.nPitchAndFamily;
        std::strncpy(elf.elfLogFont.lfFaceName, face.strName.c_str(), LF_FACESIZE - 1);
        std::strncpy(elf.elfFullName, face.strName.c_str(), sizeof(elf.elfFullName) - 1);
        std::strncpy(elf.elfStyle, "Regular", sizeof(elf.elfStyle) - 1);
        NEWTEXTMETRIC ntm{};
        ntm.tm.tmHeight = 16;
        ntm.tm.tmWeight = FW_NORMAL;
        ntm.tm.tmCharSet = face.nCharSet;
        ntm.tm.tmPitchAndFamily = face.nPitchAndFamily;
        ntm.tm.tmDigitizedAspectX = 96;
        ntm.tm.tmDigitizedAspectY = 96;
        // Both structures are locals of this pass, so the callback must copy what it wants to
        // keep. Its last return value becomes the function's result.
        nResult = lpProc(&elf.elfLogFont, &ntm.tm, face.dwType, lParam);
        if (nResult == 0)
            break;
    }
    return nResult;
}
