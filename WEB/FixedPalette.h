// The fixed 256-colour palette through which the browser shows every image.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <array>

// 256 entries of red, green, blue. Entries 0-9 and 246-255 stand in for the system's static colours,
// 10-15 are the dark colours at 128, 16-215 spread over the colour space and 216-245 fill the blues.
extern const std::array<BYTE, 768> g_fixedPalette;

// A logical palette made from the table (version 0x300, 256 entries, flags 0). The caller owns it
// and deletes it with DeleteObject.
HPALETTE CreateFixedPalette();
