// Fonts on a real GL: TrueType glyphs from Debian's fonts, the glyph-grid cell
// walk, text layout read back from the window, and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/GlyphGridFontBuilder.h"
#include "overlay/TrueTypeFontBuilder.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/TemporaryFolder.h"

namespace {

const char* const fontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// A file from disk as FileData; null when it cannot be read.
FileData* readDiskFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.empty()) return nullptr;
    const size_t slash = path.rfind('/');
    return new FileData(slash == std::string::npos ? path : path.substr(slash + 1), bytes.data(),
                        static_cast<uint32_t>(bytes.size()));
}

// The width x height picture behind a texture, top row first, recovered from
// the power-of-two storage (which is flipped and enlarged by repetition).
std::vector<uint32_t> pictureOf(Texture* texture) {
    const int w = texture->getWidth();
    const int h = texture->getHeight();
    const int tw = texture->getTextureWidth();
    const int th = texture->getTextureHeight();
    const uint32_t* storage = texture->lock();
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (int i = 0; i < th; ++i) {
        const int row = h - 1 - static_cast<int>(static_cast<int64_t>(i) * h / th);
        for (int j = 0; j < tw; ++j) {
            const int column = static_cast<int>(static_cast<int64_t>(j) * w / tw);
            picture[static_cast<size_t>(row) * w + column] =
                storage[static_cast<size_t>(i) * tw + j];
        }
    }
    return picture;
}

// Top-most and bottom-most cell rows holding ink; -1, -1 when there is none.
std::pair<int, int> inkRows(Texture* glyph) {
    const std::vector<uint32_t> cell = pictureOf(glyph);
    int first = -1, last = -1;
    for (int row = 0; row < glyph->getHeight(); ++row) {
        for (int column = 0; column < glyph->getWidth(); ++column) {
            if (cell[row * glyph->getWidth() + column] >> 24) {
                if (first < 0) first = row;
                last = row;
            }
        }
    }
    return {first, last};
}

// A glyph of one colour with a black left column, keyed like the builders key
// theirs: the black column becomes transparent.
Texture* solidGlyph(int width, int height, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF000000 | colour);
    for (int row = 0; row < height; ++row) pixels[row * width] = 0xFF000000;
    Texture* texture = createTexture(false, pixels.data(), width, height);
    texture->setAlpha(255, true);
    return texture;
}

}  // namespace

class TrueTypeFont : public testing::TestWithParam<const char*> {};

TEST_P(TrueTypeFont, BuildsEveryDefaultGlyphAtTwentyFourPixels) {
    FileData* file = readDiskFile(GetParam());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(runInEngine([&](Engine&) {
        TrueTypeFontBuilder builder;
        Font* font = builder.build(file, "", 24);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->charset(), defaultFontCharset);
        EXPECT_EQ(font->charset().size(), 97u);

        for (const char byte : font->charset()) {
            Texture* glyph = font->glyph(static_cast<unsigned char>(byte));
            ASSERT_NE(glyph, nullptr) << int(static_cast<unsigned char>(byte));
            EXPECT_EQ(glyph->getHeight(), 24);
            EXPECT_EQ(glyph->getWidth() % 2, 0);
            // Keyed glyphs: transparent black background or opaque ink.
            const uint32_t* words = glyph->lock();
            const int count = glyph->getTextureWidth() * glyph->getTextureHeight();
            EXPECT_TRUE(std::all_of(words, words + count, [](uint32_t w) {
                return w == 0 || (w >> 24) == 0xFF;
            })) << byte;
        }

        Texture* space = font->glyph(' ');
        Texture* capitalI = font->glyph('I');
        EXPECT_EQ(space->getWidth(), capitalI->getWidth());
        EXPECT_EQ(inkRows(space), std::make_pair(-1, -1));

        // The baseline lies between cell rows 17 and 18; descenders pass it,
        // and capitals stay inside the cell's top.
        EXPECT_EQ(inkRows(capitalI).second, 17);
        EXPECT_GT(inkRows(font->glyph('p')).second, 17);
        EXPECT_GE(inkRows(capitalI).first, 1);

        // The accented letter is its own glyph with ink above the plain one's.
        Texture* eAcute = font->glyph(0xE9);
        ASSERT_NE(eAcute, font->glyph('e'));
        EXPECT_LT(inkRows(eAcute).first, inkRows(font->glyph('e')).first);
        EXPECT_EQ(inkRows(eAcute).second, inkRows(font->glyph('e')).second);

        // Bytes outside the set have no glyph.
        EXPECT_EQ(font->glyph('<'), nullptr);
        EXPECT_EQ(font->glyph(0xFF), nullptr);
        delete font;
    }));
    delete file;
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, TrueTypeFont, testing::ValuesIn(fontFiles));

TEST(TrueTypeFontBuild, KeepsAGivenCharacterSet) {
    FileData* file = readDiskFile(fontFiles[0]);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(runInEngine([&](Engine&) {
        Font* font = TrueTypeFontBuilder().build(file, "AB", 16);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->charset(), "AB");
        EXPECT_EQ(font->glyph('A')->getHeight(), 16);
        EXPECT_EQ(font->glyph('C'), nullptr);
        EXPECT_EQ(font->glyph('I'), nullptr);
        delete font;
    }));
    delete file;
}

TEST(FontLoading, MissingOrUnusableFilesGiveNullWithOneLine) {
    TemporaryFolder folder;
    folder.write("broken.ttf", std::string(256, 'x'));
    folder.write("broken.png", "not an image");
    CurrentFolder current(folder.path());
    ASSERT_TRUE(runInEngine([](Engine&) {
        const struct {
            const char* name;
            const char* message;
        } cases[] = {
            {"arial.ttf", "font: cannot read \"arial.ttf\"\n"},
            {"broken.ttf", "font: cannot open \"broken.ttf\"\n"},
            {"broken.png", "font: cannot decode \"broken.png\": is not a PNG, JPEG or BMP image\n"},
        };
        for (const auto& c : cases) {
            testing::internal::CaptureStderr();
            Font* font = loadFont(c.name, "", 16, 24);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            EXPECT_EQ(font, nullptr) << c.name;
        }
    }));
}

TEST(FontLoading, PicksTheBuilderByExtension) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.run("cp " + std::string(fontFiles[1]) + " Sans.TTF"));
    // Two 16 x 16 cells: a white one and a red one.
    ASSERT_FALSE(
        makeImage("-size 16x16 xc:white xc:red +append", "PNG24:grid.png", folder.path()).empty());
    CurrentFolder current(folder.path());
    ASSERT_TRUE(runInEngine([](Engine&) {
        Font* trueType = loadFont("Sans.TTF", "", 0, 24);
        ASSERT_NE(trueType, nullptr);
        EXPECT_EQ(trueType->glyph('A')->getHeight(), 24);
        delete trueType;

        Font* grid = loadFont("grid.png", "WR", 16, 16);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(pictureOf(grid->glyph('W')), std::vector<uint32_t>(256, 0xFFFFFFFF));
        EXPECT_EQ(pictureOf(grid->glyph('R')), std::vector<uint32_t>(256, 0xFFFF0000));
        delete grid;
    }));
}

TEST(GlyphGridFont, CellCrossingTheRightEdgeContinuesOnTheNextPixelRows) {
    // 32 pixels wide, three 16-pixel cell rows; every word names its index.
    const int width = 32, height = 48;
    std::vector<uint32_t> words(width * height);
    for (int k = 0; k < width * height; ++k) words[k] = 0xFF000000u | (k + 1);
    Image* image = createImage(words.data(), width, height, true);
    ASSERT_TRUE(runInEngine([&](Engine&) {
        Font* font = buildGlyphGridFont(image, "ABCD", 16, 16);
        ASSERT_NE(font, nullptr);
        // Top-left word index of each cell: three cells from cell row 0 (the
        // third at word 32, i.e. pixel row 1), then column 0 of cell row 1.
        const struct {
            char code;
            int start;
        } cases[] = {{'A', 0}, {'B', 16}, {'C', 32}, {'D', 32 * 16}};
        for (const auto& c : cases) {
            const std::vector<uint32_t> cell = pictureOf(font->glyph(c.code));
            for (int j = 0; j < 16; ++j)
                for (int k = 0; k < 16; ++k)
                    ASSERT_EQ(cell[j * 16 + k], 0xFF000000u | (c.start + k + j * width + 1))
                        << c.code << " row " << j << " column " << k;
        }
        delete font;
    }));
    delete image;
}

TEST(GlyphGridFont, WordsPastThePixelArrayBecomeBackground) {
    // One cell row only: the third cell crosses the edge and its last pixel row
    // would lie past the end of the array. A character set naming a byte twice
    // keeps the cell of its last occurrence.
    const int width = 32, height = 16;
    std::vector<uint32_t> words(width * height, 0xFF00FF00);
    words[0] = 0xFF0000FF;
    Image* image = createImage(words.data(), width, height, true);
    ASSERT_TRUE(runInEngine([&](Engine&) {
        Font* font = buildGlyphGridFont(image, "ABA", 16, 16);
        ASSERT_NE(font, nullptr);
        const std::vector<uint32_t> a = pictureOf(font->glyph('A'));
        EXPECT_EQ(a[0], 0xFF00FF00u) << "A is the cell of its second occurrence";
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(a[14 * 16 + k], 0xFF00FF00u) << k;
            EXPECT_EQ(a[15 * 16 + k], 0u) << k;
        }
        delete font;
        // A fourth cell starts below the image: all background.
        Font* beyond = buildGlyphGridFont(image, "ABCD", 16, 16);
        EXPECT_EQ(pictureOf(beyond->glyph('D')), std::vector<uint32_t>(256, 0u));
        delete beyond;
    }));
    delete image;
    EXPECT_EQ(buildGlyphGridFont(nullptr, "A", 16, 16), nullptr);
}

TEST(TextDrawing, LaysOutCapitalsLineFeedsSpacesAndUnknownBytes) {
    HarnessOptions options;
    options.width = 128;
    options.height = 64;
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            Font font("AIB");
            font.setGlyph(solidGlyph(8, 16, 0xFF0000), 'A');
            // Power-of-two widths keep the linear filter from mixing columns.
            font.setGlyph(solidGlyph(4, 16, 0x0000FF), 'I');
            font.setGlyph(solidGlyph(16, 16, 0x00FF00), 'B');
            const int blendBefore = engine.getRenderState(4);
            engine.setClearColor(0xFF404040);
            engine.clear(ClearFlag::colour);

            // "a" and "b" fall back to the capitals; the space and the byte 1
            // advance by the width of "I"; a line feed returns to x 4.
            font.drawText(4, 2,
                          "ab \x01"
                          "A\nbI");

            EXPECT_EQ(engine.getRenderState(4), blendBefore);
            const uint32_t grey = 0x404040;
            const struct {
                int x, y;
                uint32_t expected;
            } cases[] = {
                {4, 2, grey},                                              // A's keyed column
                {5, 2, 0xFF0000}, {11, 17, 0xFF0000},                      // A
                {12, 2, grey},    {13, 2, 0x00FF00},  {27, 17, 0x00FF00},  // B
                {28, 8, grey},    {35, 8, grey},                           // space, byte 1
                {36, 8, grey},    {37, 8, 0xFF0000},  {43, 8, 0xFF0000},   // A
                {44, 8, grey},                                             // second line:
                {4, 18, grey},    {5, 18, 0x00FF00},  {19, 33, 0x00FF00},  // B
                {20, 18, grey},   {21, 18, 0x0000FF}, {23, 33, 0x0000FF},  // I
                {24, 18, grey},   {5, 34, grey},
            };
            for (const auto& c : cases)
                EXPECT_LE(channelDistance(readRgb(c.x, c.y), c.expected), 16)
                    << c.x << "," << c.y << " " << std::hex << readRgb(c.x, c.y);
        },
        options));
}

TEST(TextDrawing, FontWithoutCapitalIStillAdvances) {
    HarnessOptions options;
    options.width = 64;
    options.height = 64;
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            Font font("A");
            font.setGlyph(solidGlyph(8, 16, 0xFF0000), 'A');
            engine.setClearColor(0xFF000000);
            engine.clear(ClearFlag::colour);
            // Spaces and unknown bytes advance half a line (8 pixels); lines are
            // as high as the glyphs.
            font.drawText(0, 0, "A ?A\nA");
            const struct {
                int x, y;
                uint32_t expected;
            } cases[] = {{1, 0, 0xFF0000},  {7, 15, 0xFF0000}, {9, 0, 0},         {24, 0, 0},
                         {25, 0, 0xFF0000}, {31, 0, 0xFF0000}, {1, 16, 0xFF0000}, {9, 16, 0}};
            for (const auto& c : cases)
                EXPECT_LE(channelDistance(readRgb(c.x, c.y), c.expected), 16)
                    << c.x << "," << c.y << " " << std::hex << readRgb(c.x, c.y);
        },
        options));
}
