// TrueTypeFontBuilder: FreeType renders each character from the font bytes in
// memory; every glyph becomes one texture of the requested height, with the
// baseline at the same cell row for all glyphs.
#include "overlay/TrueTypeFontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/Texture.h"
#include "overlay/Font.h"
#include "resources/FileData.h"

TrueTypeFontBuilder::~TrueTypeFontBuilder() = default;

namespace {

// Renders one glyph into a zeroed cell of size rows and returns the cell width.
// With blank set the cell keeps its size but no ink.
int renderCell(FT_Face face, unsigned char code, bool blank, int size,
               std::vector<uint32_t>& cell) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), 0);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int bitmapWidth = static_cast<int>(bitmap.width);
    const int bitmapRows = static_cast<int>(bitmap.rows);
    const int left = slot->bitmap_left;
    const int top = slot->bitmap_top;

    int width = bitmapWidth + left + 2;
    if (width % 2) ++width;
    if (width < 2) width = 2;  // a glyph far left of its origin still gets a cell

    cell.assign(static_cast<size_t>(width) * static_cast<size_t>(size), 0u);
    if (blank || !bitmap.buffer) return width;

    // Bitmap row 0 lands on cell row baseline - top, which puts the baseline of
    // a 24-pixel cell between rows 17 and 18.
    const int baseline = size / 2 + size / 6 + size / 8 - 1;
    const int pitch = bitmap.pitch > 0 ? bitmap.pitch : bitmapWidth;
    for (int i = 0; i < bitmapRows; ++i) {
        const int row = baseline - top + i;
        if (row < 0 || row >= size) continue;
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(i) * pitch;
        for (int j = 0; j < bitmapWidth; ++j) {
            const int column = left + j + 1;
            if (column < 0 || column >= width) continue;
            const uint32_t g = source[j];
            cell[static_cast<size_t>(row) * width + column] = g | g << 8 | g << 16;
        }
    }
    return width;
}

}  // namespace

Font* TrueTypeFontBuilder::build(const FileData* file, const std::string& charset, int size) {
    const char* name = file ? file->name().c_str() : "";
    if (!file || size <= 2) {
        std::fprintf(stderr, "font: cannot rasterise \"%s\" at size %d\n", name, size);
        return nullptr;
    }

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "font: cannot start FreeType for \"%s\"\n", name);
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file->data(), static_cast<FT_Long>(file->size()), 0, &face) !=
        0) {
        std::fprintf(stderr, "font: cannot open \"%s\"\n", name);
        FT_Done_FreeType(library);
        return nullptr;
    }
    // Character height in 26.6 fixed point at FreeType's default 72 dpi: an em
    // of size - 2 pixels leaves room for accents inside the cell.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size - 2) * 64, 0, 0);

    Font* font = new Font(charset.empty() ? std::string(defaultFontCharset) : charset);
    std::vector<uint32_t> cell;
    for (const char byte : font->charset()) {
        const unsigned char code = static_cast<unsigned char>(byte);
        // The space takes the width of "I" and stays empty.
        const bool space = code == ' ';
        const int width = renderCell(face, space ? 'I' : code, space, size, cell);
        Texture* texture = createTexture(false, cell.data(), width, size);
        if (texture) texture->setAlpha(255, true);
        font->setGlyph(texture, code);
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}
