// The saved state of a frame's tool bars: which bars exist, what they hold, and the window's layout.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <string>
#include <vector>

// One pair of animation resources of an animated bar. Tables of them end with a pair of zeros.
struct ANIRESID {
    UINT nResID;
    UINT nResIDAlt;
};

// What it takes to build one bar again.
struct ToolBarRecord {
    enum Kind : BYTE { kToolBar = 0, kComboBar = 1, kAniBar = 2 };
    Kind nKind = kToolBar;
    CString strName;  // the bar's object name, which ties it to its place in the layout
    CString strTitle; // tool and animated bars: the title; combo bar: the label
    CString strExtra; // combo bar: the second text
    std::vector<UINT> buttons;
    std::vector<ANIRESID> animations;
};

// The state as it is stored: a REG_BINARY value in the program's profile. Layout, all integers
// little-endian: "OTBS", version 1 (u32), the number of bars (u32), per bar its kind (u8), name, title
// and extra text (each u32 length and bytes), the button ids (u32 count, u32 each), the animation pairs
// (u32 count, two u32 each); then the window's own layout blob (u32 length and bytes).
struct CToolBarState {
    std::vector<ToolBarRecord> bars;
    std::string strLayout;

    std::string Serialize() const;
    // FALSE for data that is not a complete state of this version (nothing is then taken from it).
    BOOL Parse(const BYTE* pData, size_t nBytes);
};
