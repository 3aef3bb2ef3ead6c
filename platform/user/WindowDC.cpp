// GetDC/ReleaseDC: a window's DC over the painter of its running paint, else over a scratch image.
#include "platform/user/WindowDC.h"

#include "platform/gdi/GdiData.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/BackingStore_p.h"
#include "platform/user/Wnd.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct CIssuedDC {
    HWND hWnd;
    QPainter* pPainter; // the shared painter whose state GetDC saved; null for a scratch image
};

struct CRegistry {
    std::mutex lock;
    std::map<HWND, QPainter*> painters;
    std::map<HDC, CIssuedDC> issued;
    std::map<CDC*, std::unique_ptr<CDC>> objects; // CWnd::GetDC's objects until CWnd::ReleaseDC
};

// Left alive at exit, as the GDI handle table is.
CRegistry& Registry() {
    static CRegistry* s_pRegistry = new CRegistry;
    return *s_pRegistry;
}

// Points the DC at a fresh image of the window's client size.
void UseScratchImage(CDcData& dc, HWND hWnd) {
    RECT rc{0, 0, 0, 0};
    if (hWnd)
        GetClientRect(hWnd, &rc);
    dc.m_pOwnedPainter.reset();
    dc.m_scratch = QImage(std::max(1, static_cast<int>(rc.right - rc.left)),
                          std::max(1, static_cast<int>(rc.bottom - rc.top)), QImage::Format_RGB32);
    dc.m_scratch.fill(Qt::white);
    dc.m_pOwnedPainter = std::make_unique<QPainter>(&dc.m_scratch);
    dc.m_pPainter = dc.m_pOwnedPainter.get();
}

} // namespace

HDC GetDC(HWND hWnd) {
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.lock);
    // A paint's painter belongs to the user-interface thread; another thread never draws with it.
    auto it = hWnd && AfxIsUIThread() ? r.painters.find(hWnd) : r.painters.end();
    if (it != r.painters.end() && it->second->isActive()) {
        QPainter* pPainter = it->second;
        HDC hDC = CreatePainterDC(pPainter);
        if (!hDC)
            return nullptr;
        pPainter->save();
        r.issued[hDC] = CIssuedDC{hWnd, pPainter};
        return hDC;
    }
    if (HDC hDC = orvwin::CreateBackingStoreDC(hWnd)) {
        r.issued[hDC] = CIssuedDC{hWnd, nullptr};
        return hDC;
    }
    auto pDC = std::make_shared<CDcData>();
    UseScratchImage(*pDC, hWnd);
    SelectDefaultObjects(*pDC);
    HDC hDC = static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
    r.issued[hDC] = CIssuedDC{hWnd, nullptr};
    return hDC;
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.issued.find(hDC);
    if (it == r.issued.end() || it->second.hWnd != hWnd)
        return 0;
    if (it->second.pPainter)
        it->second.pPainter->restore();
    r.issued.erase(it);
    DeleteDC(hDC);
    return 1;
}

CWindowPainterScope::CWindowPainterScope(HWND hWnd, QPainter* pPainter) : m_hWnd(hWnd), m_pPrevious(nullptr) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.lock);
    if (auto it = r.painters.find(hWnd); it != r.painters.end())
        m_pPrevious = it->second;
    if (pPainter)
        r.painters[hWnd] = pPainter;
}

CWindowPainterScope::~CWindowPainterScope() {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.painters.find(m_hWnd);
    if (it == r.painters.end())
        return;
    QPainter* pPainter = it->second;
    // A DC still out draws on from here into an image of its own: the painter is about to go. Its saved
    // state stays saved, since the paint's own save and restore may already have passed it.
    for (auto& [hDC, issued] : r.issued) {
        if (issued.hWnd != m_hWnd || issued.pPainter != pPainter)
            continue;
        if (auto pDC = CGdiHandleTable::FindAs<CDcData>(hDC))
            UseScratchImage(*pDC, m_hWnd);
        issued.pPainter = nullptr;
    }
    if (m_pPrevious)
        it->second = m_pPrevious;
    else
        r.painters.erase(it);
}

CDC* CWnd::GetDC() {
    HDC hDC = ::GetDC(m_hWnd);
    if (!hDC)
        return nullptr;
    auto pDC = std::make_unique<CDC>();
    pDC->Attach(hDC);
    CDC* pResult = pDC.get();
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.lock);
    r.objects.emplace(pResult, std::move(pDC));
    return pResult;
}

int CWnd::ReleaseDC(CDC* pDC) {
    std::unique_ptr<CDC> pOwned;
    {
        CRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.lock);
        auto it = r.objects.find(pDC);
        if (it == r.objects.end())
            return 0;
        pOwned = std::move(it->second);
        r.objects.erase(it);
    }
    return ::ReleaseDC(m_hWnd, pOwned->Detach());
}
