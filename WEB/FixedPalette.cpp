// The fixed 256-colour palette.
#include "WEB/FixedPalette.h"

#include <memory>
#include <vector>

namespace {

// Computes a 256-entry colour table at compile time and turns it into a GDI palette on request.
// MakeFixedPalette fills a grid and a run of blues by formula, then overwrites single entries from
// c_fixedEntries. CreateFixedPalette copies the finished table, three bytes to an entry, into a
// LOGPALETTE.
struct CRgbEntry {
    int nIndex;
    BYTE r, g, b;
};

// Entries whose values are fixed; the rest follow the structure around them.
constexpr CRgbEntry c_fixedEntries[] = {
    {0, 0, 0, 0},         {1, 191, 0, 0},       {2, 0, 190, 0},       {3, 191, 191, 1},
    {4, 0, 0, 192},       {5, 191, 0, 191},     {6, 0, 191, 190},     {7, 193, 192, 191},
    {8, 192, 220, 193},   {9, 165, 201, 240},   {10, 129, 0, 0},      {11, 0, 128, 1},
    {12, 129, 128, 1},    {13, 0, 0, 128},      {14, 128, 0, 128},    {15, 1, 129, 128},
    {16, 8, 7, 7},        {17, 0, 0, 64},       {88, 57, 136, 40},    {140, 140, 141, 140},
    {200, 216, 239, 39},  {216, 192, 96, 192},  {219, 63, 128, 192},  {245, 223, 223, 192},
    {246, 255, 250, 240}, {247, 160, 160, 163}, {248, 129, 128, 129}, {249, 254, 0, 0},
    {250, 0, 255, 1},     {251, 255, 255, 1},   {252, 0, 0, 255},     {253, 255, 0, 255},
    {254, 0, 255, 254},   {255, 255, 255, 255},
};

constexpr std::array<BYTE, 768> MakeFixedPalette() {
    std::array<BYTE, 768> table{};
    auto set = [&table](int i, int r, int g, int b) {
        table[3 * i] = static_cast<BYTE>(r);
        table[3 * i + 1] = static_cast<BYTE>(g);
        table[3 * i + 2] = static_cast<BYTE>(b);
    };
    // 16-215: a grid of 5 reds, 8 greens and 5 blues, blue changing fastest.
    constexpr int reds[5] = {0, 64, 128, 192, 255};
    constexpr int greens[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    constexpr int blues[5] = {0, 64, 128, 192, 255};
    for (int i = 16; i < 216; ++i) {
        // Entry 100 has k = 84: red index 84 / 40 = 2, green index 16 % 8 = 0 and blue index 84 %
        // 5 = 4 give 128, 0, 255.
        int k = i - 16;
        set(i, reds[k / 40], greens[(k / 5) % 8], blues[k % 5]);
    }
    // 216-245: blue near 191, rows of green from 96 up in steps of 32, red rising by 32 along a row.
    for (int i = 216; i < 246; ++i) {
        // The offset 212 starts the run at column 4 of its first row: entry 216 gives 191, 96,
        // 191, and entry 219 wraps to 63, 128, 191.
        int k = i - 212;
        set(i, 63 + 32 * (k % 7), 96 + 32 * (k / 7), 191);
    }
    // This pass must come last, because entries such as 88 and 216 replace colours computed above.
    for (const CRgbEntry& e : c_fixedEntries)
        set(e.nIndex, e.r, e.g, e.b);
    return table;
}

} // namespace

constinit const std::array<BYTE, 768> g_fixedPalette = MakeFixedPalette();

HPALETTE CreateFixedPalette() {
    // LOGPALETTE already holds one PALETTEENTRY, so 255 more make room for 256.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(buffer.data());
    pLog->palVersion = 0x300;
    pLog->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        pLog->palPalEntry[i] = {g_fixedPalette[3 * i], g_fixedPalette[3 * i + 1], g_fixedPalette[3 * i + 2],
                                0};
    return CreatePalette(pLog);
}
