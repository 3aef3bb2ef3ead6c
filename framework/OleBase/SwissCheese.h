// The hole arithmetic of the main frame's "SwissCheese" effect, apart from the window.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/gdi/Region.h"

#include <functional>

// A random number from 0 to 32767, the range the hole formula is written for.
typedef std::function<int()> SWISSCHEESERANDOM;
// The C run-time generator, limited to 0..32767 (this library's own range is wider).
int SwissCheeseRandom();

// The square of a hole from three random numbers: side d = 30 + 70 * r1 / 32767, centre
// (width * r2 / 32767, height * r3 / 32767), left and top at the centre minus d / 2.
CRect SwissCheeseHoleSquare(int nWidth, int nHeight, int r1, int r2, int r3);

// Draws r1, r2 and r3 and unites the ellipse inscribed in their square with rgnHoles, unless the square
// touches the holes cut so far. TRUE when a hole was added.
BOOL AddSwissCheeseHole(CRgn& rgnHoles, int nWidth, int nHeight, const SWISSCHEESERANDOM& random);
