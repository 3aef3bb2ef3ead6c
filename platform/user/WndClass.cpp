// AfxRegisterWndClass: window classes made from their styles, cursor, background and icon.
#include "platform/gdi/IconData.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char szName[128];
    std::snprintf(szName, sizeof szName, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    static std::mutex s_mutex;
    static auto* s_pNames = new std::set<std::string>; // names handed out live as long as the process
    std::lock_guard lock(s_mutex);
    auto [it, bNew] = s_pNames->insert(szName);
    if (bNew) {
        // Class styles, cursor and background have no bearing on a Qt widget; the icon becomes the
        // window's icon.
        const QImage image = hIcon ? AfxGetIconImage(hIcon) : QImage();
        AfxRegisterWidgetClass(it->c_str(), [image](QWidget* pParent, const CREATESTRUCT&) -> QWidget* {
            auto* pWidget = new QWidget(pParent);
            if (!image.isNull())
                pWidget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
            return pWidget;
        });
    }
    return it->c_str();
}
