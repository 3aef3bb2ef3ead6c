// JPEG files made in the tests with libjpeg-turbo, and the rows libjpeg-turbo decodes from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels: red, green, blue a pixel (or one grey byte with bGrey), top row first.
std::string MakeJpeg(int nWidth, int nHeight, const std::vector<uint8_t>& pixels, bool bGrey,
                     bool bProgressive, int nQuality = 90);
// A test picture: colour bands and a gradient, so every row differs.
std::vector<uint8_t> TestPicture(int nWidth, int nHeight, bool bGrey);
// The rows libjpeg-turbo itself gives for the file: blue, green, red, 255 a pixel.
std::vector<uint8_t> DecodeJpegDirectly(const std::string& file, int* pnWidth, int* pnHeight);
