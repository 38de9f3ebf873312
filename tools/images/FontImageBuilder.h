// Draws the overlay's glyph image from a TrueType font, as palette indices for
// the 4-bit PNG the program embeds. Each glyph is written where the glyph-
// grid reader will look for it, including the cells that wrap past the right
// edge onto the next pixel rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/TextSetter.h"

class FontImageBuilder {
public:
    // Opens the font; ok() is false (with one tagged line on standard error)
    // when it cannot be read.
    explicit FontImageBuilder(const std::string& fontPath);
    FontImageBuilder(const FontImageBuilder&) = delete;
    FontImageBuilder& operator=(const FontImageBuilder&) = delete;

    bool ok() const { return text.ok(); }

    // Palette indices of the whole image, top row first. Empty, with one line
    // on standard error, when a glyph does not fit inside its cell's margins or
    // two cells would claim the same pixel.
    std::vector<uint8_t> drawSheet();

    // The word index of every cell's top-left corner in the row-major pixel
    // array, cell after cell, following the glyph-grid reader's walk.
    static std::vector<size_t> cellOrigins(int imageWidth, int cellWidth, int cellHeight,
                                           int cellCount);

private:
    // One cell of palette indices, cell rows top first; false when the
    // character's ink does not fit.
    bool drawGlyph(char character, std::vector<uint8_t>& cell);

    TextSetter text;
};
