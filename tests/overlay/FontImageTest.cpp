// The embedded glyph image: the PNG's declared format and palette, the glyphs'
// placement in the cells the grid reader walks (20, 20 and 19 cells per cell
// row, the 20th wrapping past the right edge), and the font built from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/FontImage.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "tests/support/EngineHarness.h"

namespace {

constexpr int imageWidth = 318;
constexpr int imageHeight = 103;

const uint32_t expectedPalette[16] = {
    0x000000, 0x004444, 0x116666, 0x338888, 0x55AAAA, 0x77DDDD, 0x99FFFF, 0xBBFFFF,
    0,        0,        0,        0,        0,        0,        0,        0,
};

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::unique_ptr<Image> decodeEmbedded() {
    const FileData file(fontImageName, fontImagePng, fontImagePngSize);
    return std::unique_ptr<Image>(loadImage(&file, true));
}

// Word index of cell n's top-left corner: 20 cells in each of the first two
// cell rows and 19 in the third, 32 pixel rows apart.
size_t cellOrigin(int n) {
    const int cellRow = n / 20;
    const int column = (n % 20) * 16;
    return static_cast<size_t>(cellRow) * 32 * imageWidth + column;
}

// The words cell n covers, read as the grid reader reads them: straight along
// the row-major array, so the 20th cell's last columns are the next pixel
// row's first ones.
std::vector<size_t> cellWords(int n) {
    std::vector<size_t> words;
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 16; ++column)
            words.push_back(cellOrigin(n) + column + static_cast<size_t>(row) * imageWidth);
    return words;
}

bool isSpaceCell(int n) { return overlayCharset[n] == ' '; }

}  // namespace

TEST(FontImage, IsAFourBitPalettePngOfTheRightSize) {
    ASSERT_GT(fontImagePngSize, 33u + 12u + 48u);
    EXPECT_STREQ(fontImageName, "font.png");
    const uint8_t* png = fontImagePng;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::string(png, png + 8), std::string(signature, signature + 8));

    // IHDR: width, height, bit depth 4, colour type 3 (palette), no interlace.
    ASSERT_EQ(std::string(png + 12, png + 16), "IHDR");
    EXPECT_EQ(bigEndian(png + 16), 318u);
    EXPECT_EQ(bigEndian(png + 20), 103u);
    EXPECT_EQ(png[24], 4);
    EXPECT_EQ(png[25], 3);
    EXPECT_EQ(png[28], 0);

    // The palette follows: 16 entries, black, the seven shades, eight blacks.
    ASSERT_EQ(std::string(png + 37, png + 41), "PLTE");
    ASSERT_EQ(bigEndian(png + 33), 48u);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* entry = png + 41 + 3 * i;
        EXPECT_EQ(uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2], expectedPalette[i])
            << "entry " << i;
    }
    EXPECT_EQ(std::string(png + fontImagePngSize - 8, png + fontImagePngSize - 4), "IEND");
}

TEST(FontImage, DecodesThroughTheImageLoaderToGlyphShades) {
    std::unique_ptr<Image> image = decodeEmbedded();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), imageWidth);
    ASSERT_EQ(image->height(), imageHeight);

    const std::set<uint32_t> shades(expectedPalette, expectedPalette + 8);
    std::map<uint32_t, int> counts;
    for (int i = 0; i < imageWidth * imageHeight; ++i) {
        const uint32_t word = image->pixels()[i];
        EXPECT_EQ(word >> 24, 0xFFu);
        ASSERT_TRUE(shades.count(word & 0xFFFFFF)) << std::hex << word << " at " << std::dec << i;
        ++counts[word & 0xFFFFFF];
    }
    // Anti-aliased glyphs use every shade.
    EXPECT_EQ(counts.size(), 8u);
    // Rows 96 to 102 lie below the last cell row.
    for (int i = 96 * imageWidth; i < imageHeight * imageWidth; ++i)
        ASSERT_EQ(image->pixels()[i] & 0xFFFFFF, 0u) << "row " << i / imageWidth;
}

TEST(FontImage, EveryGlyphLiesWholeInItsCell) {
    std::unique_ptr<Image> image = decodeEmbedded();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(overlayCharsetLength, 59);
    auto ink = [&](size_t word) {
        return word < size_t(imageWidth) * imageHeight && (image->pixels()[word] & 0xFFFFFF) != 0;
    };

    // Cells that wrap share words with the next row's first cell: no inked
    // word may belong to two cells, and no ink may lie outside every cell.
    std::map<size_t, int> owner;
    for (int n = 0; n < overlayCharsetLength; ++n) {
        int inked = 0;
        for (size_t word : cellWords(n)) {
            if (!ink(word)) continue;
            ++inked;
            auto [it, fresh] = owner.emplace(word, n);
            EXPECT_TRUE(fresh) << "cells " << it->second << " and " << n << " share ink";
        }
        const char c = overlayCharset[n];
        if (isSpaceCell(n))
            EXPECT_EQ(inked, 0) << "cell " << n << " should be empty";
        else if (c == '#')
            EXPECT_EQ(inked, 16 * 32) << "the cursor cell is a solid block";
        else
            EXPECT_GT(inked, 10) << "cell " << n << " '" << c << "'";
    }
    int stray = 0;
    for (size_t word = 0; word < size_t(imageWidth) * imageHeight; ++word)
        if (ink(word) && !owner.count(word)) ++stray;
    EXPECT_EQ(stray, 0);

    // The cursor block is the brightest shade.
    for (size_t word : cellWords(3)) ASSERT_EQ(image->pixels()[word] & 0xFFFFFF, 0xBBFFFFu);
}

TEST(FontImage, GridBuilderCutsTwentyTwentyAndNineteenCells) {
    std::unique_ptr<Image> image = decodeEmbedded();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(runInEngine([&](Engine&) {
        std::unique_ptr<Font> font(buildGlyphGridFont(image.get(), overlayCharset, 16, 32));
        ASSERT_NE(font, nullptr);
        for (int n = 0; n < overlayCharsetLength; ++n) {
            if (isSpaceCell(n)) continue;
            const char c = overlayCharset[n];
            Texture* glyph = font->glyph(static_cast<unsigned char>(c));
            ASSERT_NE(glyph, nullptr) << c;
            ASSERT_EQ(glyph->getWidth(), 16);
            ASSERT_EQ(glyph->getHeight(), 32);
            // 16 x 32 is already a power of two: storage is the cell, bottom row first.
            const uint32_t* stored = glyph->lock();
            const std::vector<size_t> words = cellWords(n);
            int mismatches = 0;
            for (int row = 0; row < 32; ++row) {
                for (int column = 0; column < 16; ++column) {
                    const uint32_t colour = image->pixels()[words[row * 16 + column]] & 0xFFFFFF;
                    const uint32_t keyed = colour ? (colour | 0xFF000000u) : 0u;
                    if (stored[(31 - row) * 16 + column] != keyed) ++mismatches;
                }
            }
            glyph->unlock();
            EXPECT_EQ(mismatches, 0) << "glyph '" << c << "' (cell " << n << ")";
        }
    }));
}
