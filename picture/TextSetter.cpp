// FreeType text setting for the builder's title and credit images.
#include "picture/TextSetter.h"

#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

// If the face cannot be opened, face is set to null. Every later method checks face and then does
// nothing or returns 0.
TextSetter::TextSetter(const std::string& fontPath) {
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        std::fprintf(stderr, "text: cannot start FreeType\n");
        return;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        face = nullptr;
        std::fprintf(stderr, "text: cannot open font \"%s\"\n", fontPath.c_str());
    }
}

TextSetter::~TextSetter() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

// Sizes are in 26.6 fixed point at 72 dpi, so one point is one pixel.
void TextSetter::setSize(int width, int height) {
    if (face) FT_Set_Char_Size(face, width * 64, height * 64, 72, 72);
}

// Kerning and advances are converted from 26.6 to pixels. Tracking goes only between characters. A
// glyph that fails to load is skipped without advancing the pen. For example, advances of 10 and
// 12 with tracking 2 return 24. The visitor sees the glyph loaded in face->glyph.
template <class Visit>
float TextSetter::walk(const std::string& text, float tracking, Visit visit) {
    if (!face) return 0;
    float pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
                pen += kern.x / 64.0f;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
        visit(glyph, pen);
        pen += face->glyph->advance.x / 64.0f;
        if (i + 1 < text.size()) pen += tracking;
        previous = glyph;
    }
    return pen;
}

float TextSetter::measure(const std::string& text, float tracking) {
    return walk(text, tracking, [](FT_UInt, float) {});
}

// Returns the height of 'H' above the baseline in pixels at the current size, or 0 on failure.
float TextSetter::capHeight() {
    if (!face) return 0;
    if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT) != 0) return 0;
    return face->glyph->metrics.horiBearingY / 64.0f;
}

// Rows are copied without the pitch padding into a tightly packed width × rows array of 8-bit
// coverage.
bool TextSetter::renderGlyph(char character, GlyphBitmap& glyph) {
    if (!face || FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = slot->advance.x / 64.0f;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    for (int row = 0; row < glyph.rows; ++row)
        for (int column = 0; column < glyph.width; ++column)
            glyph.coverage[static_cast<size_t>(row) * glyph.width + column] =
                bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
    return true;
}

// The pen position and baseline are rounded to whole pixels. bitmap_top counts upward from the
// baseline, so it is subtracted. Coverage of 0..255 becomes 0..1, and add drops anything off the
// picture.
void TextSetter::draw(Picture& target, const std::string& text, float x, float baseline, Rgb colour,
                      float tracking) {
    walk(text, tracking, [&](FT_UInt, float pen) {
        FT_GlyphSlot slot = face->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bitmap = slot->bitmap;
        int left = int(x + pen + 0.5f) + slot->bitmap_left;
        int top = int(baseline + 0.5f) - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                if (line[column])
                    target.add(left + int(column), top + int(row), colour, line[column] / 255.0f);
            }
        }
    });
}
