// PNG encoding through libpng, for every picture the tools write: the
// overlay's 4-bit glyph image, stills, contact and review sheets. No time
// stamp is written, so the same pixels give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB, rows top first, three bytes a pixel. Empty with one tagged line
// on standard error when the size does not match or libpng fails.
std::vector<uint8_t> encodeRgbPng(const std::vector<uint8_t>& rgb, int width, int height);

// The same from packed 0xAARRGGBB words, as the engine reads its frames back;
// alpha is dropped.
std::vector<uint8_t> encodeRgbPng(const std::vector<uint32_t>& packed, int width, int height);

// Palette indices 0..15, one byte a pixel, rows top first, stored at bit
// depth 4 with the given sixteen 0xRRGGBB colours.
std::vector<uint8_t> encodePalettePng(const std::vector<uint8_t>& indices, int width, int height,
                                      const uint32_t palette[16]);

// Writes bytes to a file whole; false, with `tag: cannot write "path"` on
// standard error, when it cannot.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* tag);
