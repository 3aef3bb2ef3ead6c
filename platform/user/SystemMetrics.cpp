// GetSystemMetrics and SystemParametersInfo: the desktop's sizes and fonts as Qt knows them.
#include "platform/gdi/WinGdi.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/WinUser.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Returns null both before an application object exists and under a plain QCoreApplication, which
// has no screens. Callers must therefore supply a value of their own for that case.
QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                        : nullptr;
}

// A metric of the widget style, or the classic desktop's value without widgets.
int StyleMetric(QStyle::PixelMetric metric, int nFallback) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nFallback;
    // A style may answer zero or less for a metric it does not define. Such an answer is replaced
    // by the fallback, so callers get a usable size.
    const int n = QApplication::style()->pixelMetric(metric);
    return n > 0 ? n : nFallback;
}

// Adding 0.5 before the cast rounds to the nearest whole number: 95.6 gives 96, where the cast
// alone would give 95.
int ScreenDpi() {
    QScreen* pScreen = PrimaryScreen();
    return pScreen ? static_cast<int>(pScreen->logicalDotsPerInchY() + 0.5) : 96;
}

LOGFONT IconTitleFont() {
    // The zeroed structure matters at the end, where the copy of the face name relies on its last
    // byte already being 0.
    LOGFONT lf{};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::string strFace = "MS Sans Serif";
    // A negative lfHeight asks GDI for a character height rather than a cell height. Eight points
    // at 96 DPI are 8 * 96 / 72 = 10.67 pixels, so the value is -11. It stays unless the
    // application font gives a size below.
    lf.lfHeight = -static_cast<LONG>(std::lround(8 * ScreenDpi() / 72.0));
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QFont font = QApplication::font();
        // A QFont is sized either in pixels or in points, and the unused one reads -1, so both are
        // tried. A size in pixels needs no conversion by the DPI.
        if (font.pixelSize() > 0)
            lf.lfHeight = -font.pixelSize();
        else if (font.pointSizeF() > 0)
            lf.lfHeight = -std::max<LONG>(1, std::lround(font.pointSizeF() * ScreenDpi() / 72.0));
        // The lower bound of 1 keeps the weight from being 0, which GDI reads as "don't care".
        lf.lfWeight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
        lf.lfItalic = font.italic() ? 1 : 0;
        if (!font.family().isEmpty())
            strFace = AfxFromQString(font.family()).GetString();
    }
    // At most LF_FACESIZE - 1 characters are copied, so a longer family name is cut and the
    // terminating 0 remains.
    std::strncpy(lf.lfFaceName, strFace.c_str(), LF_FACESIZE - 1);
    return lf;
}

} // namespace

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        QScreen* pScreen = PrimaryScreen();
        const QSize size = pScreen ? pScreen->geometry().size() : QSize(1024, 768);
        return nIndex == SM_CXSCREEN ? size.width() : size.height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return StyleMetric(QStyle::PM_ScrollBarExtent, 16);
    case SM_CYCAPTION:
        return StyleMetric(QStyle::PM_TitleBarHeight, 18);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDRAG:
    case SM_CYDRAG:
        // The rectangle the pointer must leave before a drag starts: the desktop's drag distance.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance()
                                                                         : 4;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT) {
    // Both supported actions write through pvParam, so null is refused before the action is looked
    // at.
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETICONTITLELOGFONT:
        // A size of 0 counts as not given and is accepted. Any other size must hold a whole
        // LOGFONT, because the whole structure is written.
        if (uiParam != 0 && uiParam < sizeof(LOGFONT)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<LOGFONT*>(pvParam) = IconTitleFont();
        return TRUE;
    case SPI_GETWORKAREA: {
        QScreen* pScreen = PrimaryScreen();
        // RECT's right and bottom lie just outside the area, while QRect::right() is left + width
        // - 1. The edges are therefore built from the width and height: the fallback gives {0, 0,
        // 1024, 768}, not 1023 and 767.
        const QRect rc = pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
        *static_cast<RECT*>(pvParam) =
            RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
