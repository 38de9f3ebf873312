// FontImageBuilder: glyph coverage quantised to the seven glyph shades, glyphs
// centred in 16 x 32 cells.
#include "tools/images/FontImageBuilder.h"

#include <cmath>
#include <cstdio>

#include "overlay/FontImage.h"

namespace {

constexpr int kEmPixels = 22;  // capitals about 16 pixels high
constexpr int kBaseline = 24;  // cell row just below the baseline: capitals centred
constexpr int kSideMargin = 2;
constexpr int kTopMargin = 1;
constexpr int kBrightestShade = 7;

int shadeOf(unsigned coverage) {
    return static_cast<int>((coverage * kBrightestShade + 127) / 255);
}

}  // namespace

FontImageBuilder::FontImageBuilder(const std::string& fontPath) : text(fontPath) {
    text.setSize(kEmPixels, kEmPixels);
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
    cell.assign(static_cast<size_t>(kFontCellWidth) * kFontCellHeight, 0);
    if (character == ' ') return true;
    if (character == '#') {
        cell.assign(cell.size(), kBrightestShade);  // the cursor block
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
    const int low = width <= kFontCellWidth - 2 * kSideMargin ? kSideMargin : 0;
    const int high = kFontCellWidth - low;
    int left = (kFontCellWidth - advance) / 2 + glyph.left;
    if (left + width > high) left = high - width;
    if (left < low) left = low;
    const int top = kBaseline - glyph.top;
    if (left + width > high || top < kTopMargin || top + rows > kFontCellHeight - kTopMargin)
        return false;

    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < width; ++column)
            cell[static_cast<size_t>(top + row) * kFontCellWidth + left + column] =
                static_cast<uint8_t>(
                    shadeOf(glyph.coverage[static_cast<size_t>(row) * width + column]));
    return true;
}

std::vector<uint8_t> FontImageBuilder::drawSheet() {
    if (!text.ok()) return {};
    std::vector<uint8_t> image(static_cast<size_t>(kFontImageWidth) * kFontImageHeight, 0);
    std::vector<bool> claimed(image.size(), false);
    const std::vector<size_t> origins =
        cellOrigins(kFontImageWidth, kFontCellWidth, kFontCellHeight, kOverlayCharsetLength);

    std::vector<uint8_t> cell;
    for (int index = 0; index < kOverlayCharsetLength; ++index) {
        const char character = kOverlayCharset[index];
        if (!drawGlyph(character, cell)) {
            std::fprintf(stderr, "font-image: glyph '%c' does not fit its cell\n", character);
            return {};
        }
        // Write the cell through the reader's addressing, so a cell that passes
        // the right edge continues on the next pixel rows.
        for (int row = 0; row < kFontCellHeight; ++row) {
            for (int column = 0; column < kFontCellWidth; ++column) {
                const uint8_t shade = cell[static_cast<size_t>(row) * kFontCellWidth + column];
                if (shade == 0) continue;
                const size_t word =
                    origins[index] + column + static_cast<size_t>(row) * kFontImageWidth;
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
