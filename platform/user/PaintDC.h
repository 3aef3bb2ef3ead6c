// CPaintDC and BeginPaint/EndPaint: a window's DC for the duration of its WM_PAINT.
#pragma once

#include "platform/gdi/DC.h"

class CWnd;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// WM_PAINT arrives from the widget's paint event, and only there may a painter open on the widget; a
// DC begun anywhere else draws into an image that nobody sees, as a window without an update region
// shows nothing. rcPaint is the whole client area. Null for a window without a widget. A window with a
// backing image (platform/user/BackingStore.h) paints into the image instead, clipped to what was
// invalidated, and rcPaint bounds that.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Ends the painter and deletes the DC that BeginPaint made.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};
