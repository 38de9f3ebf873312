// FontImageBuilder: glyph coverage quantised to the seven glyph shades, glyphs
// centred in 16 x 32 cells.
#include "tools/images/FontImageBuilder.h"

#include <cmath>
#include <cstdio>

#include "overlay/FontImage.h"

namespace {

constexpr int emPixels = 22;  // capitals about 16 pixels high
constexpr int baseline = 24;  // cell row just below the baseline: capitals centred
constexpr int sideMargin = 2;
constexpr int topMargin = 1;
constexpr int brightestShade = 7;

int shadeOf(unsigned coverage) { return static_cast<int>((coverage * brightestShade + 127) / 255); }

}  // namespace

FontImageBuilder::FontImageBuilder(const std::string& fontPath) : text(fontPath) {
    text.setSize(emPixels, emPixels);
}

std::vector<size_t> FontImageBuilder::cellOrigins(int imageWidth, int cellWidth, int cellHeight,
                                                  int cellCount) {
    // A cell row ends with the cell whose columns pass the right edge.
    std::vector<size_t> origins;
    size_t start = 0;
    int consumed = 0;
    int cellRow = 0;
    for (int cell = 0; cell < cellCount; ++cell) {
        origins.push_back(start);
        consumed += cellWidth;
        if (consumed > imageWidth) {
            ++cellRow;
            consumed = 0;
            start = static_cast<size_t>(imageWidth) * cellHeight * cellRow;
        } else {
            start += cellWidth;
        }
    }
    return origins;
}

bool FontImageBuilder::drawGlyph(char character, std::vector<uint8_t>& cell) {
    cell.assign(static_cast<size_t>(fontCellWidth) * fontCellHeight, 0);
    if (character == ' ') return true;
    if (character == '#') {
        cell.assign(cell.size(), brightestShade);  // the cursor block
        return true;
    }
    GlyphBitmap glyph;
    if (!text.renderGlyph(character, glyph)) return false;
    const int width = glyph.width;
    const int rows = glyph.rows;

    // Centre the advance box. Glyphs narrow enough stay off the border columns,
    // which the cells at the ends of a cell row share through the wrap; the
    // few wider ones (W, Y, _) sit elsewhere, and drawSheet checks that.
    const int advance = static_cast<int>(std::floor(glyph.advance + 0.5f));
    const int low = width <= fontCellWidth - 2 * sideMargin ? sideMargin : 0;
    const int high = fontCellWidth - low;
    int left = (fontCellWidth - advance) / 2 + glyph.left;
    if (left + width > high) left = high - width;
    if (left < low) left = low;
    const int top = baseline - glyph.top;
    if (left + width > high || top < topMargin || top + rows > fontCellHeight - topMargin)
        return false;

    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < width; ++column)
            cell[static_cast<size_t>(top + row) * fontCellWidth + left + column] =
                static_cast<uint8_t>(
                    shadeOf(glyph.coverage[static_cast<size_t>(row) * width + column]));
    return true;
}

std::vector<uint8_t> FontImageBuilder::drawSheet() {
    if (!text.ok()) return {};
    std::vector<uint8_t> image(static_cast<size_t>(fontImageWidth) * fontImageHeight, 0);
    std::vector<bool> claimed(image.size(), false);
    const std::vector<size_t> origins =
        cellOrigins(fontImageWidth, fontCellWidth, fontCellHeight, overlayCharsetLength);

    std::vector<uint8_t> cell;
    for (int index = 0; index < overlayCharsetLength; ++index) {
        const char character = overlayCharset[index];
        if (!drawGlyph(character, cell)) {
            std::fprintf(stderr, "font-image: glyph '%c' does not fit its cell\n", character);
            return {};
        }
        // Write the cell through the reader's addressing, so a cell that passes
        // the right edge continues on the next pixel rows.
        for (int row = 0; row < fontCellHeight; ++row) {
            for (int column = 0; column < fontCellWidth; ++column) {
                const uint8_t shade = cell[static_cast<size_t>(row) * fontCellWidth + column];
                if (shade == 0) continue;
                const size_t word =
                    origins[index] + column + static_cast<size_t>(row) * fontImageWidth;
                if (word >= image.size() || claimed[word]) {
                    std::fprintf(stderr, "font-image: glyph '%c' overlaps another cell\n",
                                 character);
                    return {};
                }
                claimed[word] = true;
                image[word] = shade;
            }
        }
    }
    return image;
}
