// Backing images of windows: WM_PAINT into the image and the image onto the screen under the window's
// paint mutex, window DCs on the image for any thread, scrolling and resizing under the same mutex.
#include "platform/user/BackingStore.h"

#include "platform/user/BackingStore_p.h"
#include "platform/user/Window_p.h"

#include "platform/gdi/GdiData.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/WindowDC.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>

namespace orvwin {

namespace {

// Larger than any client area: "all of it" before the image's size is known to the caller.
const QRect kEverything(0, 0, 1 << 24, 1 << 24);

class CBackingStore {
public:
    CBackingStore(HWND hWnd, HANDLE hMutex, QSize size) : m_hWnd(hWnd), m_hMutex(hMutex) {
        auto pBitmap = std::make_shared<CBitmapData>(BlankImage(size));
        pBitmap->m_bStock = true; // only the window deletes it
        m_hBitmap = static_cast<HBITMAP>(CGdiHandleTable::Add(std::move(pBitmap)));
        m_dirty = kEverything;
    }
    ~CBackingStore() { CGdiHandleTable::Remove(m_hBitmap); }
    CBackingStore(const CBackingStore&) = delete;
    CBackingStore& operator=(const CBackingStore&) = delete;

    static QImage BlankImage(QSize size) {
        QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    const HWND m_hWnd;
    const HANDLE m_hMutex; // the owner's paint mutex, not owned
    HBITMAP m_hBitmap;     // the image, in the GDI table so that DCs draw into it; owned

    // Any thread may invalidate: m_lock guards these and is taken after every other lock.
    std::mutex m_lock;
    QRegion m_dirty;            // what WM_PAINT must draw again
    bool m_bShowPosted = false; // a request to show the image waits for the user-interface thread

    // User-interface thread only: the painter of the WM_PAINT running on the image.
    QPainter* m_pPaintPainter = nullptr;
    QRect m_rectPaint;
};

typedef std::shared_ptr<CBackingStore> PBACKING;

struct CStores {
    std::mutex lock;
    std::map<HWND, PBACKING> stores;
};

// Left alive at exit: worker threads may still draw while statics are destroyed.
CStores& Stores() {
    static CStores* s_pStores = new CStores;
    return *s_pStores;
}

PBACKING Find(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    CStores& s = Stores();
    std::lock_guard lock(s.lock);
    auto it = s.stores.find(hWnd);
    return it == s.stores.end() ? nullptr : it->second;
}

// Holds a kernel mutex for a scope. A failed wait (the owner closed the mutex) holds nothing: the
// user-interface thread must still paint.
class CPaintMutexHold {
public:
    explicit CPaintMutexHold(HANDLE hMutex) : m_hMutex(hMutex) {
        const DWORD dwResult = WaitForSingleObject(hMutex, INFINITE);
        m_bHeld = dwResult == WAIT_OBJECT_0 || dwResult == WAIT_ABANDONED;
        if (!m_bHeld)
            TRACE("Backing store: the paint mutex cannot be taken (error %u)\n",
                  static_cast<unsigned>(GetLastError()));
    }
    ~CPaintMutexHold() {
        if (m_bHeld)
            ReleaseMutex(m_hMutex);
    }
    CPaintMutexHold(const CPaintMutexHold&) = delete;
    CPaintMutexHold& operator=(const CPaintMutexHold&) = delete;

private:
    HANDLE m_hMutex;
    bool m_bHeld;
};

// Names the painter of a running WM_PAINT for BeginPaint, until the scope ends.
class CPaintingScope {
public:
    CPaintingScope(CBackingStore& store, QPainter* pPainter, const QRect& rectPaint) : m_store(store) {
        m_store.m_pPaintPainter = pPainter;
        m_store.m_rectPaint = rectPaint;
    }
    ~CPaintingScope() { m_store.m_pPaintPainter = nullptr; }
    CPaintingScope(const CPaintingScope&) = delete;
    CPaintingScope& operator=(const CPaintingScope&) = delete;

private:
    CBackingStore& m_store;
};

// With the paint mutex held: the image takes the size, keeping what it shows, and all of it is drawn again.
void ResizeImageLocked(CBackingStore& store, CBitmapData& bitmap, QSize size) {
    if (size.expandedTo(QSize(1, 1)) == bitmap.m_image.size())
        return;
    QImage image = CBackingStore::BlankImage(size);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, bitmap.m_image);
    }
    bitmap.m_image = std::move(image);
    std::lock_guard lock(store.m_lock);
    store.m_dirty = kEverything;
}

// Has the widget show the image again soon; from any thread. Requests from other threads are merged
// until the user-interface thread has taken the last one.
void RequestShow(const PBACKING& pStore) {
    if (AfxIsUIThread()) {
        if (QWidget* pWidget = WidgetFromHwnd(pStore->m_hWnd))
            pWidget->update();
        return;
    }
    {
        std::lock_guard lock(pStore->m_lock);
        if (pStore->m_bShowPosted)
            return;
        pStore->m_bShowPosted = true;
    }
    const HWND hWnd = pStore->m_hWnd;
    PostToUiThread([hWnd] {
        if (PBACKING pStore = Find(hWnd)) {
            std::lock_guard lock(pStore->m_lock);
            pStore->m_bShowPosted = false;
        }
        if (QWidget* pWidget = WidgetFromHwnd(hWnd))
            pWidget->update();
    });
}

} // namespace

bool PaintFromBackingStore(HWND hWnd, QWidget* pWidget, const QRegion& region) {
    PBACKING pStore = Find(hWnd);
    if (!pStore)
        return false;
    CPaintMutexHold hold(pStore->m_hMutex);
    // Held here, so that a window destroyed by its own WM_PAINT leaves the image to the end of the paint.
    std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(pStore->m_hBitmap);
    if (!pBitmap)
        return false;
    // The client area: the widget without the scroll bars it shows.
    RECT rcClient{};
    GetClientRect(hWnd, &rcClient);
    ResizeImageLocked(*pStore, *pBitmap, QSize(rcClient.right, rcClient.bottom));
    QImage& image = pBitmap->m_image;
    QRegion dirty;
    {
        std::lock_guard lock(pStore->m_lock);
        dirty = pStore->m_dirty & QRegion(image.rect());
        pStore->m_dirty = QRegion();
    }
    if (!dirty.isEmpty()) {
        QPainter painter(&image);
        painter.setClipRegion(dirty);
        CPaintingScope painting(*pStore, &painter, dirty.boundingRect());
        CWindowPainterScope scope(hWnd, &painter);
        bool bDefault = true;
        SendFromQt(hWnd, WM_PAINT, 0, 0, &bDefault);
    }
    QPainter screen(pWidget);
    for (const QRect& r : region& QRegion(image.rect()))
        screen.drawImage(r.topLeft(), image, r);
    // Beside the client area only the corner between two scroll bars shows.
    for (const QRect& r : region - QRegion(image.rect()))
        screen.fillRect(r, pWidget->palette().window());
    return true;
}

void ResizeBackingStore(HWND hWnd, CSize size) {
    PBACKING pStore = Find(hWnd);
    if (!pStore)
        return;
    if (pStore->m_pPaintPainter) {
        // A window resized by its own WM_PAINT: the next paint takes the size.
        std::lock_guard lock(pStore->m_lock);
        pStore->m_dirty = kEverything;
        return;
    }
    CPaintMutexHold hold(pStore->m_hMutex);
    if (std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(pStore->m_hBitmap))
        ResizeImageLocked(*pStore, *pBitmap, QSize(size.cx, size.cy));
}

bool InvalidateBackingStore(HWND hWnd, const QRect* pRect) {
    PBACKING pStore = Find(hWnd);
    if (!pStore)
        return false;
    std::lock_guard lock(pStore->m_lock);
    pStore->m_dirty |= pRect ? *pRect : kEverything;
    return true;
}

QPainter* BackingStorePaintPainter(HWND hWnd, QRect* pBounds) {
    PBACKING pStore = AfxIsUIThread() ? Find(hWnd) : nullptr;
    if (!pStore || !pStore->m_pPaintPainter)
        return nullptr;
    if (pBounds)
        *pBounds = pStore->m_rectPaint;
    return pStore->m_pPaintPainter;
}

HDC CreateBackingStoreDC(HWND hWnd) {
    PBACKING pStore = Find(hWnd);
    if (!pStore)
        return nullptr;
    auto pDC = std::make_shared<CDcData>();
    pDC->m_hBitmap = pStore->m_hBitmap;
    pDC->m_bWindowSurface = true;
    SelectDefaultObjects(*pDC);
    std::weak_ptr<CBackingStore> wpStore = pStore;
    pDC->m_fnDrawn = [wpStore] {
        if (PBACKING pStore = wpStore.lock())
            RequestShow(pStore);
    };
    return static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
}

bool ScrollBackingStore(HWND hWnd, int dx, int dy, const QRect& scroll, const QRect& clip,
                        const QRegion& uncovered, bool bInvalidate) {
    PBACKING pStore = Find(hWnd);
    if (!pStore)
        return false;
    if (pStore->m_pPaintPainter) {
        // Scrolled by its own WM_PAINT, while the image is being painted: all of it is drawn again.
        std::lock_guard lock(pStore->m_lock);
        pStore->m_dirty = kEverything;
        return true;
    }
    {
        CPaintMutexHold hold(pStore->m_hMutex);
        std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(pStore->m_hBitmap);
        if (!pBitmap)
            return false;
        QImage& image = pBitmap->m_image;
        const QRect source = scroll & clip & image.rect();
        if (!source.isEmpty() && (dx != 0 || dy != 0)) {
            const QImage moved = image.copy(source);
            QPainter painter(&image);
            painter.setClipRect(clip & image.rect());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(source.topLeft() + QPoint(dx, dy), moved);
        }
        // What waited to be drawn again inside the scrolled part moves with the pixels.
        std::lock_guard lock(pStore->m_lock);
        const QRegion inside = pStore->m_dirty & QRegion(scroll);
        pStore->m_dirty = (pStore->m_dirty - QRegion(scroll)) | (inside.translated(dx, dy) & QRegion(clip));
        if (bInvalidate)
            pStore->m_dirty |= uncovered;
    }
    RequestShow(pStore);
    return true;
}

void DropBackingStore(HWND hWnd) {
    PBACKING pStore;
    {
        CStores& s = Stores();
        std::lock_guard lock(s.lock);
        auto it = s.stores.find(hWnd);
        if (it == s.stores.end())
            return;
        pStore = std::move(it->second);
        s.stores.erase(it);
    }
    // The image leaves the GDI table when the last user lets go of the store (here, or a paint running).
}

} // namespace orvwin

using namespace orvwin;

BOOL AfxEnableBackingStore(HWND hWnd, HANDLE hPaintMutex) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    if (!AfxAssertUIThread("AfxEnableBackingStore")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QWidget* pWidget = LiveWidget(pRecord);
    std::shared_ptr<CKernelObject> pMutex = LookupKernelObject(hPaintMutex);
    if (!pWidget || ClientWidgetOf(pWidget) != pWidget || !pMutex || !pMutex->IsWaitable()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Find(hWnd))
        return TRUE;
    RECT rcClient{};
    GetClientRect(hWnd, &rcClient);
    auto pStore = std::make_shared<CBackingStore>(hWnd, hPaintMutex, QSize(rcClient.right, rcClient.bottom));
    {
        CStores& s = Stores();
        std::lock_guard lock(s.lock);
        s.stores[hWnd] = std::move(pStore);
    }
    // Every paint covers its whole region from the image.
    pWidget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    pWidget->update();
    return TRUE;
}
