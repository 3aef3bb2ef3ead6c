// Inside the platform: what an icon handle holds, and icons made from images.
#pragma once

#include "platform/gdi/Icon.h"

#include <QImage>

// An icon is an image with its alpha channel (ARGB32, premultiplied).
class CIconData {
public:
    QImage m_image;
    bool m_bShared = false; // a system icon: never freed
};

// A new icon of a copy of the image; null for a null image.
HICON AfxCreateIconFromImage(const QImage& image);
// The image of an icon handle; a null image for an unknown handle.
QImage AfxGetIconImage(HICON hIcon);
