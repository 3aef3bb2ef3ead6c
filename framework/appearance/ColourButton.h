// CColourButton: the owner-drawn button that shows a colour as a swatch with a drop-down arrow.
#pragma once

#include "platform/dialog/DialogControls.h"
#include "platform/gdi/WinGdi.h"

class CColourButton : public CButton {
public:
    CColourButton() = default;

    COLORREF GetColour() const { return m_crColour; }

    // Draws the raised face, the swatch of m_crColour and the arrow; disabled, only the face, the arrow
    // in the shadow colour and the divider.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // The colour shown; the page sets it directly.
    COLORREF m_crColour = 0;
};
