// The backing images of windows, for the window functions (internal to platform/user).
#pragma once

#include "platform/user/WindowTable.h"

#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;

namespace orvwin {

// Paints the widget of a window with a backing image for a paint event of the region: WM_PAINT first
// for what was invalidated, then the image. FALSE when the window has no backing image.
bool PaintFromBackingStore(HWND hWnd, QWidget* pWidget, const QRegion& region);
// The image follows a new client size (user-interface thread); all of it is drawn again.
void ResizeBackingStore(HWND hWnd, CSize size);
// Adds the rectangle (null: all) to what WM_PAINT draws again; any thread. FALSE without a backing image.
bool InvalidateBackingStore(HWND hWnd, const QRect* pRect);
// The painter of the WM_PAINT running on the image and the bounds of what it draws; null outside one.
QPainter* BackingStorePaintPainter(HWND hWnd, QRect* pBounds);
// A window DC on the image, for GetDC from any thread; null without a backing image.
HDC CreateBackingStoreDC(HWND hWnd);
// Moves the pixels of scroll (inside clip) by dx, dy and what waits to be drawn again with them, under
// the paint mutex; with bInvalidate the uncovered region is drawn again. FALSE without a backing image.
bool ScrollBackingStore(HWND hWnd, int dx, int dy, const QRect& scroll, const QRect& clip,
                        const QRegion& uncovered, bool bInvalidate);
// The window is gone: its image goes too (a worker's DC on it draws nothing from now on).
void DropBackingStore(HWND hWnd);

} // namespace orvwin
