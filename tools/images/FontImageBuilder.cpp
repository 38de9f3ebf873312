// FontImageBuilder: FreeType coverage quantised to the seven glyph shades,
// glyphs centred in 16 x 32 cells, and libpng for the 4-bit palette file.
#include "tools/images/FontImageBuilder.h"

#include <png.h>

#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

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

FontImageBuilder::FontImageBuilder(const std::string& fontPath) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        std::fprintf(stderr, "font-image: cannot start FreeType\n");
        return;
    }
    if (FT_New_Face(library_, fontPath.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        std::fprintf(stderr, "font-image: cannot open font \"%s\"\n", fontPath.c_str());
        return;
    }
    FT_Set_Pixel_Sizes(face_, 0, kEmPixels);
}

FontImageBuilder::~FontImageBuilder() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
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
        cell.assign(cell.size(), kBrightestShade);  // the cursor block
        return true;
    }
    if (FT_Load_Char(face_, static_cast<unsigned char>(character), FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);

    // Centre the advance box. Glyphs narrow enough stay off the border columns,
    // which the cells at the ends of a cell row share through the wrap; the
    // few wider ones (W, Y, _) sit elsewhere, and drawSheet checks that.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int low = width <= fontCellWidth - 2 * kSideMargin ? kSideMargin : 0;
    const int high = fontCellWidth - low;
    int left = (fontCellWidth - advance) / 2 + slot->bitmap_left;
    if (left + width > high) left = high - width;
    if (left < low) left = low;
    const int top = kBaseline - slot->bitmap_top;
    if (left + width > high || top < kTopMargin || top + rows > fontCellHeight - kTopMargin)
        return false;

    for (int row = 0; row < rows; ++row) {
        const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int column = 0; column < width; ++column)
            cell[static_cast<size_t>(top + row) * fontCellWidth + left + column] =
                static_cast<uint8_t>(shadeOf(line[column]));
    }
    return true;
}

std::vector<uint8_t> FontImageBuilder::drawSheet() {
    if (!face_) return {};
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

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

}  // namespace

std::vector<uint8_t> FontImageBuilder::encodePng(const std::vector<uint8_t>& indices, int width,
                                                 int height) {
    if (width <= 0 || height <= 0 || indices.size() != static_cast<size_t>(width) * height)
        return {};
    std::vector<uint8_t> out;
    // Two pixels a byte, the left one in the high nibble.
    const size_t stride = (static_cast<size_t>(width) + 1) / 2;
    std::vector<uint8_t> packed(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t index = indices[static_cast<size_t>(y) * width + x] & 0x0F;
            packed[y * stride + x / 2] |= (x % 2 == 0) ? uint8_t(index << 4) : index;
        }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "font-image: cannot encode the PNG\n");
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = png_byte(fontImagePalette[i] >> 16);
        palette[i].green = png_byte(fontImagePalette[i] >> 8);
        palette[i].blue = png_byte(fontImagePalette[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, packed.data() + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
