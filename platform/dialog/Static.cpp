// The standard control "STATIC": texts, frames, icons and bitmaps.
#include "platform/dialog/Controls_p.h"

#include "platform/gdi/GdiData.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/Icon.h"
#include "platform/user/WindowTable.h"

#include <QLabel>
#include <QPixmap>

using namespace orvctl;
using namespace orvwin;

namespace {

// "&x" shows x underlined in a static; "&&" is one "&".
QString WithoutPrefix(const CString& str) {
    CString strOut;
    for (int i = 0; i < str.GetLength(); ++i) {
        // Skips the marker and takes the following character without looking at it, so "Save &&
        // &Exit" becomes "Save & Exit". A "&" at the very end has nothing to mark and is dropped
        // by the next branch.
        if (str[i] == '&' && i + 1 < str.GetLength())
            ++i;
        else if (str[i] == '&')
            continue;
        strOut += str[i];
    }
    return AfxToQString(strOut);
}

// The style is asked for on each call, and the text passed in still has its "&" marks; only the
// label gets the stripped form.
void ApplyStaticText(QLabel* pLabel, HWND hWnd, const CString& str) {
    pLabel->setText((StyleOf(hWnd) & SS_NOPREFIX) ? AfxToQString(str) : WithoutPrefix(str));
}

// An icon static shows its icon at the icon's own size and takes that size, whatever size it was
// made with; another handle shows nothing.
void ShowIcon(QLabel* pLabel, HICON hIcon) {
    QImage image;
    if (AfxGetIconImage(hIcon, &image)) {
        pLabel->setPixmap(QPixmap::fromImage(image));
        pLabel->resize(image.size());
    } else {
        pLabel->clear();
    }
}

} // namespace

QWidget* orvctl::MakeStatic(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pLabel = new QLabel(pParent);
    // Without this QLabel guesses the format, and a text containing tags could be shown as rich
    // text instead of literally.
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setFocusPolicy(Qt::NoFocus);
    // The type is a number inside the mask, not a set of flags, so it is compared whole: SS_ICON
    // (3) would pass bit tests for both SS_CENTER (1) and SS_RIGHT (2).
    switch (dwStyle & SS_TYPEMASK) {
    case SS_CENTER:
        pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_RIGHT:
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_LEFT:
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_ICON:
    case SS_BITMAP:
        pLabel->setAlignment((dwStyle & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
        break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        pLabel->setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    default:
        // Types not listed above are aligned like SS_LEFT but without word wrap.
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    // Comes after the switch because setFrameStyle replaces the earlier value: a frame type with
    // SS_SUNKEN ends up with the panel, not the box.
    if (dwStyle & SS_SUNKEN)
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return pLabel;
}

LRESULT orvctl::StaticProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pLabel = qobject_cast<QLabel*>(WidgetFromHwnd(hWnd));
    PWINDOW pRecord = FindWindowRecord(hWnd);
    // Both halves are needed: the label shows the content and holds the image handles as
    // properties, while the record holds the text and the style.
    if (!pLabel || !pRecord)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const bool bImage =
        (pRecord->dwStyle & SS_TYPEMASK) == SS_ICON || (pRecord->dwStyle & SS_TYPEMASK) == SS_BITMAP;
    switch (nMsg) {
    case WM_CREATE:
        pLabel->setProperty(kReady, true);
        // An image static keeps its creation text in the record but shows nothing until an
        // STM_SETICON or STM_SETIMAGE brings a picture.
        if (!bImage)
            ApplyStaticText(pLabel, hWnd, pRecord->strText);
        else
            pLabel->clear();
        return 0;
    case WM_SETTEXT:
        // Stored with its "&" marks, so WM_GETTEXT returns what was set and not what is displayed.
        // For an image static only the record changes.
        pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        if (!bImage)
            ApplyStaticText(pLabel, hWnd, pRecord->strText);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(pRecord->strText, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return pRecord->strText.GetLength();
    case STM_SETICON: {
        // Read before it is overwritten, because the caller gets the previous handle back. If none
        // was set, the missing property converts to 0.
        LRESULT lOld = static_cast<LRESULT>(pLabel->property("orvanta.icon").toULongLong());
        pLabel->setProperty("orvanta.icon", QVariant::fromValue<qulonglong>(static_cast<qulonglong>(wParam)));
        ShowIcon(pLabel, reinterpret_cast<HICON>(wParam));
        return lOld;
    }
    case STM_GETICON:
        return static_cast<LRESULT>(pLabel->property("orvanta.icon").toULongLong());
    case STM_SETIMAGE: {
        // Icon and bitmap handles have separate slots, so setting a bitmap does not return the
        // previous icon. The icon slot is the one STM_SETICON and STM_GETICON use. The label
        // itself shows one picture, the last one set.
        const char* pszName = wParam == IMAGE_ICON ? "orvanta.icon" : "orvanta.bitmap";
        LRESULT lOld = static_cast<LRESULT>(pLabel->property(pszName).toULongLong());
        pLabel->setProperty(pszName, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        if (wParam == IMAGE_ICON)
            ShowIcon(pLabel, reinterpret_cast<HICON>(lParam));
        if (wParam == IMAGE_BITMAP) {
            // The picture as it is now; the caller keeps the bitmap, as it would with the real control.
            std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(reinterpret_cast<HBITMAP>(lParam));
            // The shared pointer keeps the bitmap data alive while its image is copied into the
            // pixmap.
            if (pBitmap)
                pLabel->setPixmap(QPixmap::fromImage(pBitmap->m_image));
            else
                pLabel->clear();
        }
        return lOld;
    }
    case STM_GETIMAGE:
        return static_cast<LRESULT>(
            pLabel->property(wParam == IMAGE_ICON ? "orvanta.icon" : "orvanta.bitmap").toULongLong());
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
