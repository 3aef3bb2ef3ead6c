// Icon handles: a table of images with alpha, loaded from the program's resources or made by the
// platform, drawn through a DC's painter.
#include "platform/gdi/IconData.h"

#include "platform/gdi/GdiData.h"
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Module.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Keeps icons as premultiplied ARGB images behind handles in a process-wide table. LoadIcon gets
// an image from the Qt resources or the style and caches the handle by name, while
// AfxCreateIconFromImage makes an unshared one that DestroyIcon can remove. Drawing looks up the
// image, maps the target through the DC and paints with the DC's painter or into its bitmap.
typedef CHandleTable<std::shared_ptr<CIconData>, HICON> CIconTable;

// Left alive at exit: static objects may still free icons.
CIconTable& Table() {
    static auto* s_pTable = new CIconTable(EHandleKind::Icon);
    return *s_pTable;
}

std::shared_ptr<CIconData> Find(HICON hIcon) {
    return Table().Find(hIcon);
}

HICON Add(std::shared_ptr<CIconData> pData) {
    HICON hIcon = Table().Add(std::move(pData));
    if (!hIcon)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return hIcon;
}

// The style's picture of a standard icon; a plain disc when no style exists (no GUI).
QImage SystemIconImage(unsigned nID) {
    // An ID without a case of its own, such as 32512 or 32517, keeps the desktop picture and the
    // blue disc.
    QStyle::StandardPixmap nPixmap = QStyle::SP_DesktopIcon;
    QColor crFallback(90, 120, 200);
    switch (nID) {
    case 32513:
        nPixmap = QStyle::SP_MessageBoxCritical;
        crFallback = QColor(200, 40, 40);
        break;
    case 32514:
        nPixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case 32515:
        nPixmap = QStyle::SP_MessageBoxWarning;
        crFallback = QColor(230, 180, 30);
        break;
    case 32516:
        nPixmap = QStyle::SP_MessageBoxInformation;
        break;
    default:
        break;
    }
    // Styles belong to QApplication, so a plain QGuiApplication also gets the disc.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::style()) {
        const QImage image = QApplication::style()->standardIcon(nPixmap).pixmap(32, 32).toImage();
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(crFallback);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    return image;
}

} // namespace

HICON AfxCreateIconFromImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto pData = std::make_shared<CIconData>();
    pData->m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return Add(std::move(pData));
}

QImage AfxGetIconImage(HICON hIcon) {
    std::shared_ptr<CIconData> pData = Find(hIcon);
    return pData ? pData->m_image : QImage();
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    // IS_INTRESOURCE comes before the dereference because an ID is a small number carried in the
    // pointer, not an address.
    if (!lpIconName || (!IS_INTRESOURCE(lpIconName) && !*lpIconName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // For a string name this number is part of an address and means nothing; the IS_INTRESOURCE
    // tests below keep it unused.
    const auto nID = static_cast<unsigned>(reinterpret_cast<uintptr_t>(lpIconName));
    // A system ID gets the prefix system/, so 32513 with a null module and 32513 from a module
    // have separate cache entries.
    const bool bSystem = !hInstance && IS_INTRESOURCE(lpIconName) && nID >= 32512 && nID <= 32517;
    // Qt resources are the program's, whatever module asks.
    const QString strName = bSystem                      ? QStringLiteral("system/%1").arg(nID)
                            : IS_INTRESOURCE(lpIconName) ? QString::number(nID)
                                                         : QString::fromUtf8(lpIconName);
    static std::mutex s_mutex;
    static auto* s_pShared = new std::map<QString, HICON>; // shared icons live as long as the process
    // Held through lookup, load and insertion, so two threads asking for one name cannot both
    // create an icon.
    std::lock_guard lock(s_mutex);
    if (auto it = s_pShared->find(strName); it != s_pShared->end())
        return it->second;
    auto pData = std::make_shared<CIconData>();
    pData->m_image = bSystem ? SystemIconImage(nID)
                             : QImage(QStringLiteral(":/icons/%1.png").arg(strName))
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Returning before the insertion leaves a missing name uncached, so the next call tries again.
    if (pData->m_image.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    pData->m_bShared = true;
    HICON hIcon = Add(std::move(pData));
    (*s_pShared)[strName] = hIcon;
    return hIcon;
}

BOOL DestroyIcon(HICON hIcon) {
    // Declared before the lock because locals are destroyed in reverse order: the lock goes first,
    // then the reference held here.
    std::shared_ptr<CIconData> pGone; // freed outside the lock
    CIconTable& table = Table();
    CIconTable::CLock lock(table);
    std::shared_ptr<CIconData>* ppData = table.FindLocked(hIcon);
    if (!ppData) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // A shared icon stays and the call still succeeds, since LoadIcon's cache hands out the same
    // handle again.
    if (!(*ppData)->m_bShared)
        table.RemoveLocked(hIcon, &pGone);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH, UINT) {
    const QImage image = AfxGetIconImage(hIcon);
    std::shared_ptr<CDcData> pDC = LookupDC(hdc);
    if (image.isNull() || !pDC)
        return FALSE;
    // A size of 0 or less takes the image's own, separately for width and height: cx 16 and cy 0
    // on a 32 x 32 image give 16 x 32.
    const QSize size(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height());
    const QRect target = AfxLogicalToDevice(*pDC).mapRect(QRect(QPoint(x, y), size));
    if (pDC->m_pPainter) {
        pDC->m_pPainter->drawImage(target, image);
        return TRUE;
    }
    std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(pDC->m_hBitmap);
    if (!pBitmap)
        return FALSE;
    {
        // The block ends the painter before NoteDrawn, so the callback finds the drawing finished.
        QPainter painter(&pBitmap->m_image);
        painter.drawImage(target, image);
    }
    pDC->NoteDrawn();
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
    return DrawIconEx(hdc, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}
