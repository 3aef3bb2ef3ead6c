// Icons for the window layer: the icon functions live with the drawing layer (platform/gdi/Icon.h).
#pragma once

#include "platform/gdi/IconData.h"
#include "platform/user/WinUser.h"

// The picture of an icon; FALSE for a handle that is none.
inline BOOL AfxGetIconImage(HICON hIcon, QImage* pImage) {
    QImage image = AfxGetIconImage(hIcon);
    if (image.isNull())
        return FALSE;
    if (pImage)
        *pImage = std::move(image);
    return TRUE;
}
