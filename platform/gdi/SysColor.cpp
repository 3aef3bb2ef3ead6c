// The system colours, taken from the desktop's palette, and the system's own brushes of them.
#include "platform/gdi/GdiData.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <mutex>

namespace {

// Answers system colour queries from one table that ties each colour index to a role in Qt's
// palette and to a fixed fallback colour. GetSysColor looks the index up and reads the live
// palette, or takes the fallback when no GUI application exists. GetSysColorBrush builds on it and
// keeps one shared brush per index, made on first request under a lock.
struct CSysColour {
    int nIndex;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    COLORREF crFallback; // without a GUI application: the classic desktop's colour
};

// Searched from the top by index, so the order of the rows is free. GetSysColorBrush sizes its
// array by COLOR_INFOBK, so a row with a higher index needs a larger array there.
const CSysColour g_colours[] = {
    {COLOR_BACKGROUND, QPalette::Active, QPalette::Dark, RGB(0, 128, 128)},
    {COLOR_MENU, QPalette::Active, QPalette::Window, RGB(192, 192, 192)},
    {COLOR_WINDOW, QPalette::Active, QPalette::Base, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, QPalette::Active, QPalette::Shadow, RGB(0, 0, 0)},
    {COLOR_MENUTEXT, QPalette::Active, QPalette::WindowText, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text, RGB(0, 0, 0)},
    {COLOR_APPWORKSPACE, QPalette::Active, QPalette::Mid, RGB(128, 128, 128)},
    {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight, RGB(0, 0, 128)},
    {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},
    {COLOR_BTNFACE, QPalette::Active, QPalette::Button, RGB(192, 192, 192)},
    {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark, RGB(128, 128, 128)},
    {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text, RGB(128, 128, 128)},
    {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow, RGB(0, 0, 0)},
    {COLOR_3DLIGHT, QPalette::Active, QPalette::Midlight, RGB(223, 223, 223)},
    {COLOR_INFOTEXT, QPalette::Active, QPalette::ToolTipText, RGB(0, 0, 0)},
    {COLOR_INFOBK, QPalette::Active, QPalette::ToolTipBase, RGB(255, 255, 225)},
};

const CSysColour* FindColour(int nIndex) {
    for (const CSysColour& c : g_colours)
        if (c.nIndex == nIndex)
            return &c;
    return nullptr;
}

} // namespace

COLORREF GetSysColor(int nIndex) {
    const CSysColour* pColour = FindColour(nIndex);
    // An unknown index gives 0, which is also black, so the result alone does not tell the two
    // apart.
    if (!pColour)
        return 0;
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // which has no palette to read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return pColour->crFallback;
    return ColorRefFromRgb(QGuiApplication::palette().color(pColour->group, pColour->role).rgb());
}

HBRUSH GetSysColorBrush(int nIndex) {
    // This check also guards the array below: a negative or too large index is not in the table
    // and returns before it is used as a subscript.
    if (!FindColour(nIndex))
        return nullptr;
    // One brush per colour for the life of the program, in the colour it had when first asked for.
    static std::mutex s_lock;
    static std::array<HBRUSH, COLOR_INFOBK + 1> s_brushes{};
    std::lock_guard<std::mutex> lock(s_lock);
    HBRUSH& hBrush = s_brushes[static_cast<size_t>(nIndex)];
    if (!hBrush) {
        auto pBrush = std::make_shared<CBrushData>(GetSysColor(nIndex));
        // Callers share this handle, so the brush is marked as stock before it enters the table.
        pBrush->m_bStock = true;
        hBrush = static_cast<HBRUSH>(CGdiHandleTable::Add(std::move(pBrush)));
    }
    return hBrush;
}
