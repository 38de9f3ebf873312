// Sets lines of text with FreeType into builder pictures: anti-aliased
// coverage, kerning, optional extra letter spacing and independent horizontal
// and vertical sizes (for text the show stretches).
#pragma once

#include <string>

#include "tools/images/Picture.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TextSetter {
public:
    // Opens a font file; ok() is false (with one tagged line on standard
    // error) when it cannot be read.
    explicit TextSetter(const std::string& fontPath);
    ~TextSetter();
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

    bool ok() const { return face_ != nullptr; }

    // Em size in pixels, horizontally and vertically.
    void setSize(int width, int height);
    // Width of the line in pixels, including tracking between letters.
    float measure(const std::string& text, float tracking = 0);
    // Height above the baseline of a capital letter, in pixels.
    float capHeight();
    // Adds colour × coverage for the line whose baseline starts at (x, baseline).
    void draw(Picture& target, const std::string& text, float x, float baseline, Rgb colour,
              float tracking = 0);

private:
    // Walks the line, calling visit(glyph index, pen x) for every character.
    template <class Visit>
    float walk(const std::string& text, float tracking, Visit visit);

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};
