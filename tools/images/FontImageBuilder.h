// Draws the overlay's glyph image from a TrueType font and encodes it as the
// 4-bit palette PNG the program embeds. Each glyph is written where the glyph-
// grid reader will look for it, including the cells that wrap past the right
// edge onto the next pixel rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class FontImageBuilder {
public:
    // Opens the font; ok() is false (with one tagged line on standard error)
    // when it cannot be read.
    explicit FontImageBuilder(const std::string& fontPath);
    ~FontImageBuilder();
    FontImageBuilder(const FontImageBuilder&) = delete;
    FontImageBuilder& operator=(const FontImageBuilder&) = delete;

    bool ok() const { return face_ != nullptr; }

    // Palette indices of the whole image, top row first. Empty, with one line
    // on standard error, when a glyph does not fit inside its cell's margins or
    // two cells would claim the same pixel.
    std::vector<uint8_t> drawSheet();

    // PNG bytes of an image of palette indices 0..15 with the overlay's
    // palette: bit depth 4, not interlaced, no time stamp (so the bytes repeat).
    // Empty when libpng fails.
    static std::vector<uint8_t> encodePng(const std::vector<uint8_t>& indices, int width,
                                          int height);

    // The word index of every cell's top-left corner in the row-major pixel
    // array, cell after cell, following the glyph-grid reader's walk.
    static std::vector<size_t> cellOrigins(int imageWidth, int cellWidth, int cellHeight,
                                           int cellCount);

private:
    // One cell of palette indices, cell rows top first; false when the
    // character's ink does not fit.
    bool drawGlyph(char character, std::vector<uint8_t>& cell);

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};
