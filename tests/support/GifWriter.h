// GIF files made in the tests: an LZW encoder and the blocks around it, with the faults a test asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CGifSpec {
    int nWidth = 1;
    int nHeight = 1;
    std::vector<uint8_t> pixels; // nWidth x nHeight indices, top row first
    int nMinCodeSize = 2;
    std::vector<uint8_t> globalRgb; // red, green, blue per entry; a power of two of entries, or none
    std::vector<uint8_t> localRgb;  // the image's own table, or none
    int nScreenWidth = -1;          // the logical screen; -1 for the image's size
    int nScreenHeight = -1;
    int nTransparent = -1;            // a graphic control block with the flag set
    bool bControlWithoutFlag = false; // a graphic control block naming index 0 without the flag
    bool bInterlaced = false;
    bool bApplicationBlock = false;    // a looping block before the first image, as animations have
    int nClearEvery = 0;               // a clear code after every n codes
    bool bOmitEndCode = false;         // the sub-blocks end without the end code
    int nExtraPixels = 0;              // codes for more pixels than the image has
    std::vector<uint8_t> secondPixels; // a second image of the same size after the first
    const char* pszSignature = "GIF89a";
};

// The whole file.
std::string MakeGif(const CGifSpec& spec);
// The LZW code stream of the pixels (without sub-blocks) as a decoder of the format reads it.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& pixels, int nMinCodeSize, int nClearEvery,
                               bool bEndCode);
