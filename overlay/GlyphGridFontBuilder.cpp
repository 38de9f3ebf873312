// GlyphGridFontBuilder: cells are read straight from the row-major pixel array,
// so a cell that crosses the image's right edge wraps onto the next pixel rows;
// image layouts are drawn with that in mind.
#include "overlay/GlyphGridFontBuilder.h"

#include <cstdint>
#include <vector>

#include "engine/Texture.h"
#include "overlay/Font.h"
#include "resources/Image.h"

GlyphGridFontBuilder::~GlyphGridFontBuilder() = default;

Font* GlyphGridFontBuilder::build(const Image* image, const std::string& charset, int cellWidth,
                                  int cellHeight) {
    if (!image || cellWidth <= 0 || cellHeight <= 0) return nullptr;
    Font* font = new Font(charset);

    const size_t imageWidth = static_cast<size_t>(image->width());
    const size_t wordCount = imageWidth * static_cast<size_t>(image->height());
    const uint32_t* words = image->pixels();
    std::vector<uint32_t> cell(static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight));

    size_t start = 0;
    size_t consumed = 0;
    size_t cellRow = 0;
    for (const char byte : charset) {
        for (size_t j = 0; j < static_cast<size_t>(cellHeight); ++j) {
            for (size_t k = 0; k < static_cast<size_t>(cellWidth); ++k) {
                // The last cell row's crossing cell can address words past the
                // array; they read as background.
                const size_t index = start + k + j * imageWidth;
                cell[j * cellWidth + k] = index < wordCount ? words[index] : 0u;
            }
        }
        consumed += cellWidth;
        if (consumed > imageWidth) {
            ++cellRow;
            consumed = 0;
            start = imageWidth * cellHeight * cellRow;
        } else {
            start += cellWidth;
        }

        Texture* texture = createTexture(false, cell.data(), cellWidth, cellHeight);
        if (texture) texture->setAlpha(255, true);
        font->setGlyph(texture, static_cast<unsigned char>(byte));
    }
    return font;
}

Font* buildGlyphGridFont(const Image* image, const std::string& charset, int cellWidth,
                         int cellHeight) {
    GlyphGridFontBuilder* builder = new GlyphGridFontBuilder;
    Font* font = builder->build(image, charset, cellWidth, cellHeight);
    delete builder;
    return font;
}
