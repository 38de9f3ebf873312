// The tools' one FreeType wrapper: sets lines of text into builder pictures
// (anti-aliased coverage, kerning, optional extra letter spacing, independent
// horizontal and vertical sizes for text the show stretches) and renders
// single glyphs for the overlay's glyph image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/Picture.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// One glyph rendered to 8-bit coverage, rows top first. left and top place
// the bitmap from the pen position on the baseline (top counts upwards);
// advance is the pen's step in pixels.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;
};

class TextSetter {
public:
    // Opens a font file; ok() is false (with one tagged line on standard
    // error) when it cannot be read.
    explicit TextSetter(const std::string& fontPath);
    ~TextSetter();
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

    bool ok() const { return face != nullptr; }

    // Em size in pixels, horizontally and vertically.
    void setSize(int width, int height);
    // Width of the line in pixels, including tracking between letters.
    float measure(const std::string& text, float tracking = 0);
    // Height above the baseline of a capital letter, in pixels.
    float capHeight();
    // Renders one character at the current size; false when the font cannot.
    bool renderGlyph(char character, GlyphBitmap& glyph);
    // Adds colour × coverage for the line whose baseline starts at (x, baseline).
    void draw(Picture& target, const std::string& text, float x, float baseline, Rgb colour,
              float tracking = 0);

private:
    // Walks the line, calling visit(glyph index, pen x) for every character.
    template <class Visit>
    float walk(const std::string& text, float tracking, Visit visit);

    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
};
