// The "SwissCheese" holes.
#include "framework/OleBase/SwissCheese.h"

#include <cstdint>
#include <cstdlib>

int SwissCheeseRandom() {
    return std::rand() & 0x7FFF;
}

CRect SwissCheeseHoleSquare(int nWidth, int nHeight, int r1, int r2, int r3) {
    const int d = 30 + static_cast<int>(70 * static_cast<int64_t>(r1) / 32767);
    const int x = static_cast<int>(static_cast<int64_t>(nWidth) * r2 / 32767);
    const int y = static_cast<int>(static_cast<int64_t>(nHeight) * r3 / 32767);
    const int left = x - d / 2;
    const int top = y - d / 2;
    return CRect(left, top, left + d, top + d);
}

BOOL AddSwissCheeseHole(CRgn& rgnHoles, int nWidth, int nHeight, const SWISSCHEESERANDOM& random) {
    const int r1 = random();
    const int r2 = random();
    const int r3 = random();
    const CRect square = SwissCheeseHoleSquare(nWidth, nHeight, r1, r2, r3);
    if (rgnHoles.RectInRegion(square))
        return FALSE;
    CRgn rgnHole;
    if (!rgnHole.CreateEllipticRgnIndirect(square))
        return FALSE;
    rgnHoles.CombineRgn(&rgnHoles, &rgnHole, RGN_OR);
    return TRUE;
}
