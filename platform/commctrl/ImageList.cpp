// Image lists: a handle table of lists, each a vector of same-sized ARGB images, drawn through a DC's
// painter or into a memory DC's bitmap.
#include "platform/commctrl/ImageList.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"
#include "platform/gdi/IconData.h"
#include "platform/kernel/HandleTable.h"

#include <QPainter>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Keeps image lists in a process-wide handle table and offers them through the ImageList functions
// and the CImageList wrapper. Images are brought to the list's size and to premultiplied ARGB when
// they are added, from bitmap strips or icons. WithList finds a list and works on it under the
// table's lock; drawing and icon making first copy the image out and go on without the lock.
// CImageList holds one handle and destroys it unless it was detached.
struct CImageListData {
    int m_cx = 0;
    int m_cy = 0;
    UINT m_nFlags = 0;
    std::vector<QImage> m_images; // ARGB32 premultiplied, m_cx by m_cy each
};

typedef CHandleTable<std::shared_ptr<CImageListData>, HIMAGELIST> CImageListTable;

CImageListTable& Table() {
    // Left alive at exit: static objects may still destroy lists.
    static auto* s_pTable = new CImageListTable(EHandleKind::ImageList);
    return *s_pTable;
}

// Every operation runs under the table's lock, so one list may be used from several threads.
// An unknown handle gives failure, the result of a failed operation.
template <class Result, class Fn> Result WithList(HIMAGELIST himl, Result failure, Fn fn) {
    CImageListTable& table = Table();
    // Held until fn has returned, so the reference fn gets must not be kept beyond the call.
    CImageListTable::CLock lock(table);
    std::shared_ptr<CImageListData>* ppList = table.FindLocked(himl);
    if (!ppList) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return fn(**ppList);
}

// A handle that names no bitmap gives a null image, which the callers test for. The fixed format
// lets them read scan lines as QRgb values.
QImage BitmapImage(HBITMAP hbm) {
    std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(hbm);
    if (!pBitmap)
        return QImage();
    return pBitmap->m_image.convertToFormat(QImage::Format_ARGB32);
}

// Cuts a strip into images of the list's size and appends them; the first index, or -1.
int AddStrip(CImageListData& list, QImage strip, const QImage& mask) {
    // Columns left over are dropped: a strip 70 pixels wide gives four images of 16, and the last
    // 6 columns are lost. A strip narrower than one image adds nothing.
    const int nCount = strip.width() / list.m_cx;
    if (nCount <= 0)
        return -1;
    const int nFirst = static_cast<int>(list.m_images.size());
    for (int n = 0; n < nCount; ++n) {
        QImage image(list.m_cx, list.m_cy, QImage::Format_ARGB32);
        // Rows that a strip lower than the list's height does not reach stay transparent.
        image.fill(Qt::transparent);
        for (int y = 0; y < list.m_cy && y < strip.height(); ++y) {
            // Image 2 of a list 16 pixels wide starts at column 32 of the strip.
            const auto* pSrc = reinterpret_cast<const QRgb*>(strip.constScanLine(y)) + n * list.m_cx;
            auto* pDst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < list.m_cx; ++x) {
                // A mask's white (light) pixels are the transparent ones.
                const int xMask = n * list.m_cx + x;
                // Pixels that a smaller mask does not cover keep the strip's own value, as all do
                // with a null mask.
                const bool bClear = !mask.isNull() && xMask < mask.width() && y < mask.height() &&
                                    qGray(mask.pixel(xMask, y)) >= 128;
                pDst[x] = bClear ? 0u : pSrc[x];
            }
        }
        // Converted after the masking, since the loop copies pixels in plain ARGB32.
        list.m_images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return nFirst;
}

// Mixes every visible pixel with the colour: nPercent of the colour, the rest of the image.
QImage Blend(const QImage& image, QColor colour, int nPercent) {
    // Plain ARGB is needed here: in the stored premultiplied form the colours are already scaled
    // by alpha and could not be mixed directly.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb rgb = pRow[x];
            // Fully transparent pixels keep their value, so the highlight does not fill the area
            // around the image.
            if (qAlpha(rgb) == 0)
                continue;
            auto mix = [&](int nImage, int nColour) {
                // At 25 percent, an image value of 200 and a colour value of 100 give (200 * 75 +
                // 100 * 25) / 100 = 175.
                return (nImage * (100 - nPercent) + nColour * nPercent) / 100;
            };
            pRow[x] = qRgba(mix(qRed(rgb), colour.red()), mix(qGreen(rgb), colour.green()),
                            mix(qBlue(rgb), colour.blue()), qAlpha(rgb));
        }
    }
    return result;
}

// The mask as GDI draws it: black where the image shows, white where it is transparent.
QImage MaskImage(const QImage& image) {
    // A mask is either black or white, so partly transparent pixels are split at alpha 128: 128
    // counts as showing, 127 as transparent.
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.setPixel(x, y, qAlpha(image.pixel(x, y)) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return result;
}

BOOL DrawImage(HDC hdc, int x, int y, const QImage& image) {
    std::shared_ptr<CDcData> pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    // The caller's coordinates are relative to the viewport origin: x = 5 with an origin of 10 is
    // drawn at 15.
    x += pDC->m_ptViewportOrg.x;
    y += pDC->m_ptViewportOrg.y;
    // A DC with a painter draws through it; otherwise the image goes into the bitmap selected in
    // the DC.
    if (pDC->m_pPainter) {
        pDC->m_pPainter->drawImage(QPoint(x, y), image);
        return TRUE;
    }
    std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(pDC->m_hBitmap);
    if (!pBitmap)
        return FALSE;
    // A reference, so the drawing changes the bitmap itself; pBitmap keeps its data alive
    // meanwhile.
    QImage& target = pBitmap->m_image;
    if (target.depth() == 1) {
        // A monochrome bitmap keeps GDI's rule: light colours become white, the rest black.
        QImage colour = target.convertToFormat(QImage::Format_RGB32);
        {
            // The inner block ends the painter before the pixels are read back from the copy.
            QPainter painter(&colour);
            painter.drawImage(QPoint(x, y), image);
        }
        for (int row = 0; row < target.height(); ++row)
            for (int col = 0; col < target.width(); ++col)
                target.setPixel(col, row, qGray(colour.pixel(col, row)) >= 128 ? 1 : 0);
        return TRUE;
    }
    QPainter painter(&target);
    painter.drawImage(QPoint(x, y), image);
    return TRUE;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int /*cGrow*/) {
    // AddStrip divides by the width, so a list of zero width must not come into being.
    if (cx <= 0 || cy <= 0 || cInitial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pList = std::make_shared<CImageListData>();
    pList->m_cx = cx;
    pList->m_cy = cy;
    pList->m_nFlags = flags;
    // Only reserves room; the new list still counts no images.
    pList->m_images.reserve(static_cast<size_t>(cInitial));
    HIMAGELIST himl = Table().Add(std::move(pList));
    if (!himl)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return himl;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    // The images go outside the lock.
    if (!Table().Remove(himl)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// An unknown handle gives 0 as an empty list does; the last error tells them apart.
int ImageList_GetImageCount(HIMAGELIST himl) {
    return WithList(himl, 0, [](CImageListData& list) { return static_cast<int>(list.m_images.size()); });
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    if (!cx || !cy)
        return FALSE;
    return WithList(himl, BOOL(FALSE), [&](CImageListData& list) -> BOOL {
        *cx = list.m_cx;
        *cy = list.m_cy;
        return TRUE;
    });
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo) {
    if (!pImageInfo)
        return FALSE;
    return WithList(himl, BOOL(FALSE), [&](CImageListData& list) -> BOOL {
        if (i < 0 || i >= static_cast<int>(list.m_images.size()))
            return FALSE;
        *pImageInfo = IMAGEINFO{};
        // Images are stored singly, but the rectangle places them in one row: image 2 of 16 by 16
        // has left 32 and right 48. The other fields stay zero.
        pImageInfo->rcImage = RECT{i * list.m_cx, 0, (i + 1) * list.m_cx, list.m_cy};
        return TRUE;
    });
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    // The bitmaps are read before WithList takes the table's lock.
    const QImage strip = BitmapImage(hbmImage);
    if (strip.isNull())
        return -1;
    const QImage mask = hbmMask ? BitmapImage(hbmMask) : QImage();
    return WithList(himl, -1, [&](CImageListData& list) -> int {
        // Only a masked list keeps transparency.
        return AddStrip(list, strip, (list.m_nFlags & ILC_MASK) ? mask : QImage());
    });
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    const QImage strip = BitmapImage(hbmImage);
    if (strip.isNull())
        return -1;
    return WithList(himl, -1, [&](CImageListData& list) -> int {
        QImage mask;
        if ((list.m_nFlags & ILC_MASK) && crMask != CLR_NONE) {
            // The top byte is cleared here and in the comparison below, so alpha has no say in
            // whether a pixel matches.
            const QRgb rgbMask = ColorFromColorRef(crMask & 0x00FFFFFFu).rgb() & 0x00FFFFFFu;
            // Builds the kind of mask that AddStrip expects: white where the strip has the mask
            // colour, black elsewhere. Without ILC_MASK, or with CLR_NONE, the mask stays null and
            // no pixel is cleared.
            mask = QImage(strip.size(), QImage::Format_RGB32);
            for (int y = 0; y < strip.height(); ++y) {
                const auto* pSrc = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
                auto* pMask = reinterpret_cast<QRgb*>(mask.scanLine(y));
                for (int x = 0; x < strip.width(); ++x)
                    pMask[x] = (pSrc[x] & 0x00FFFFFFu) == rgbMask ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            }
        }
        return AddStrip(list, strip, mask);
    });
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    const QImage icon = AfxGetIconImage(hicon);
    if (icon.isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return WithList(himl, -1, [&](CImageListData& list) -> int {
        // An icon of another size is stretched to the list's size without keeping its proportions,
        // so that every image in the list has the same size.
        QImage image =
            icon.size() == QSize(list.m_cx, list.m_cy)
                ? icon
                : icon.scaled(list.m_cx, list.m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Index -1 appends; any other index must name an existing image, which is replaced in
        // place.
        if (i == -1) {
            list.m_images.push_back(std::move(image));
            return static_cast<int>(list.m_images.size()) - 1;
        }
        if (i < 0 || i >= static_cast<int>(list.m_images.size()))
            return -1;
        list.m_images[static_cast<size_t>(i)] = std::move(image);
        return i;
    });
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    return WithList(himl, BOOL(FALSE), [&](CImageListData& list) -> BOOL {
        if (i == -1) {
            // Index -1 empties the list, but its handle stays valid for new images.
            list.m_images.clear();
            return TRUE;
        }
        if (i < 0 || i >= static_cast<int>(list.m_images.size()))
            return FALSE;
        // Later images move down by one: after image 1 is removed, the former image 2 answers to
        // index 1. Indexes that callers have kept need the same shift.
        list.m_images.erase(list.m_images.begin() + i);
        return TRUE;
    });
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    // The copied QImage shares its pixels and holds on to them, so it stays valid if another
    // thread changes the list once the lock is gone.
    QImage image = WithList(himl, QImage(), [&](CImageListData& list) -> QImage {
        if (i < 0 || i >= static_cast<int>(list.m_images.size()))
            return QImage();
        return list.m_images[static_cast<size_t>(i)];
    });
    if (image.isNull())
        return FALSE;
    // The list has no background colour of its own, so ILD_NORMAL draws as ILD_TRANSPARENT does.
    if (fStyle & ILD_MASK) {
        // The mask wins over blending when both are asked for, and of the two blends the 50
        // percent one wins.
        image = MaskImage(image);
    } else if (fStyle & (ILD_BLEND50 | ILD_BLEND25)) {
        const QColor highlight = ColorFromColorRef(GetSysColor(COLOR_HIGHLIGHT));
        image = Blend(image, highlight, (fStyle & ILD_BLEND50) ? 50 : 25);
    }
    // Drawing happens outside the table's lock: a painter may belong to a widget being painted.
    return DrawImage(hdcDst, x, y, image);
}

// Gives null for an unknown handle or an index outside the list; otherwise the icon is made after
// the lock is released.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT /*flags*/) {
    const QImage image = WithList(himl, QImage(), [&](CImageListData& list) -> QImage {
        if (i < 0 || i >= static_cast<int>(list.m_images.size()))
            return QImage();
        return list.m_images[static_cast<size_t>(i)];
    });
    return image.isNull() ? nullptr : AfxCreateIconFromImage(image);
}

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    // A handle already held is not replaced, which would leak its list; DeleteImageList or Detach
    // has to come first.
    if (m_hImageList)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member before the list goes, so a second call, or the destructor, finds
    // nothing left to destroy.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    if (m_hImageList || !hImageList)
        return FALSE;
    // From here on the list belongs to this object, whose destructor destroys it.
    m_hImageList = hImageList;
    return TRUE;
}

// The caller takes over the list and has to destroy it.
HIMAGELIST CImageList::Detach() {
    HIMAGELIST hImageList = m_hImageList;
    m_hImageList = nullptr;
    return hImageList;
}

int CImageList::GetImageCount() const {
    return ImageList_GetImageCount(m_hImageList);
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    // The bitmap is dereferenced in the call, so null is turned away first; a null mask is allowed
    // and means none.
    if (!pbmImage)
        return -1;
    return ImageList_Add(m_hImageList, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    if (!pbmImage)
        return -1;
    return ImageList_AddMasked(m_hImageList, *pbmImage, crMask);
}

int CImageList::Add(HICON hIcon) {
    return ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}

int CImageList::Replace(int nImage, HICON hIcon) {
    // Passes the index through unchecked, so -1 appends here as well.
    return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
}

BOOL CImageList::Remove(int nImage) {
    return ImageList_Remove(m_hImageList, nImage);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    if (!pDC)
        return FALSE;
    return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

HICON CImageList::ExtractIcon(int nImage) {
    return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL);
}
