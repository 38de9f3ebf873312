// The black cells of a texture and the screen regions of stacked layers:
// which texel rectangles hold colour, with the texture repeating, and which
// tiles of the screen a layer can light, compared with a pixel-by-pixel
// account of the texels that bilinear filtering reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/LayerRegions.h"
#include "engine/LitCells.h"

namespace {

// A black texture of width x height with the given texels lit.
std::vector<uint32_t> blackWith(int width, int height, std::vector<std::pair<int, int>> lit,
                                uint32_t alpha = 0xFF000000u) {
    std::vector<uint32_t> words(static_cast<size_t>(width) * height, alpha);
    for (auto [x, y] : lit) words[static_cast<size_t>(y) * width + x] = alpha | 0x010000u;
    return words;
}

LitCells cellsOf(const std::vector<uint32_t>& words, int width, int height) {
    LitCells cells;
    cells.build(words.data(), width, height);
    return cells;
}

}  // namespace

TEST(LitCells, AnswersRectanglesOfARepeatingTexture) {
    // One faint texel (red 1 of 255) at (13, 5) of 32 x 16, in cell (1, 0);
    // a column lit at x = 23, the last column of cell 2.
    const LitCells lone = cellsOf(blackWith(32, 16, {{13, 5}}), 32, 16);
    const LitCells edge = cellsOf(blackWith(32, 16, {{23, 0}, {23, 9}}), 32, 16);
    const struct {
        const LitCells& cells;
        int x0, y0, x1, y1;
        bool lit;
    } cases[] = {
        {lone, 13, 5, 13, 5, true},       {lone, 8, 0, 15, 7, true},
        {lone, 0, 0, 7, 15, false},       {lone, 16, 0, 31, 15, false},
        {lone, 8, 8, 15, 15, false},      {lone, -3, 0, -1, 15, false},
        {lone, 29, 4, 40, 6, true},       {lone, 45, 21, 45, 21, true},
        {lone, -100, -50, 100, 50, true}, {edge, 24, 0, 31, 15, false},
        {edge, 16, 0, 16, 0, true},       {edge, 23, 8, 23, 8, true},
        {edge, 0, 0, 15, 15, false},      {edge, 55, -16, 55, -1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cells.anyLit(c.x0, c.y0, c.x1, c.y1), c.lit)
            << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
    EXPECT_FALSE(lone.allLit());
    EXPECT_FALSE(lone.allBlack());
}

TEST(LitCells, KnowsAlphaBlackAndNothing) {
    EXPECT_TRUE(cellsOf(blackWith(16, 16, {}), 16, 16).allBlack());
    EXPECT_EQ(cellsOf(blackWith(16, 16, {{1, 1}}), 16, 16).uniformAlpha(), 255);
    EXPECT_EQ(cellsOf(blackWith(16, 16, {{1, 1}}, 0x80000000u), 16, 16).uniformAlpha(), 128);
    std::vector<uint32_t> mixed = blackWith(16, 16, {{1, 1}});
    mixed[7] = 0x7F000000u;  // black: alpha alone lights nothing
    const LitCells cells = cellsOf(mixed, 16, 16);
    EXPECT_EQ(cells.uniformAlpha(), -1);
    EXPECT_FALSE(cells.anyLit(8, 0, 15, 15));

    LitCells forgotten = cells;
    forgotten.forget();
    EXPECT_FALSE(forgotten.isKnown());
    EXPECT_TRUE(forgotten.allLit());
    EXPECT_TRUE(forgotten.anyLit(8, 8, 9, 9));
    EXPECT_EQ(forgotten.uniformAlpha(), -1);
}

namespace {

// Whether bilinear filtering of pixel (px, py) can read texel (tx, ty) of a
// size x size texture stretched over the mapping's rectangle: the sample
// position lies within one texel of it, on the repeating texture.
bool mayRead(const LayerMapping& m, int size, int px, int py, int tx, int ty) {
    const double u = m.uLeft + (px + 0.5 - m.left) / (m.right - m.left) * (m.uRight - m.uLeft);
    const double v = m.vBottom + (py + 0.5 - m.bottom) / (m.top - m.bottom) * (m.vTop - m.vBottom);
    auto near = [&](double coordinate, int texel) {
        const double position = coordinate * size - 0.5;
        const double offset = std::remainder(position - texel, static_cast<double>(size));
        return std::fabs(offset) < 1.0;
    };
    return near(u, tx) && near(v, ty);
}

const LayerRegion* regionAt(const std::vector<LayerRegion>& regions, int x, int y) {
    for (const LayerRegion& r : regions)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return &r;
    return nullptr;
}

}  // namespace

TEST(LayerRegions, KeepEveryPixelThatCanReadALitTexelAndDropTheRest) {
    // Two 64 x 64 layers over a 150 x 100 window (partial tiles at the right
    // and top): one lit at a lone texel, one along a cell border.
    const int size = 64, width = 150, height = 100;
    const std::vector<std::pair<int, int>> loneTexels = {{40, 20}};
    std::vector<std::pair<int, int>> edgeTexels;
    for (int y = 0; y < size; ++y) edgeTexels.push_back({15, y});
    const LitCells lone = cellsOf(blackWith(size, size, loneTexels), size, size);
    const LitCells edge = cellsOf(blackWith(size, size, edgeTexels), size, size);

    LayerMapping straight;
    straight.right = width;
    straight.top = height;
    LayerMapping flicker = straight;  // the film flicker's coordinates: v repeats
    flicker.vBottom = 0.3;
    flicker.vTop = 1.7;
    LayerMapping mirrored = straight;
    mirrored.left = width;
    mirrored.right = 0;

    for (const LayerMapping& mapping : {straight, flicker, mirrored}) {
        const LayerRegions found({&lone, &edge}, mapping, 0, 0, width, height, true);
        ASSERT_FALSE(found.coversAll());
        int left = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                const LayerRegion* region = regionAt(found.regions(), px, py);
                const uint32_t layers = region ? region->layers : 0;
                left += layers == 0;
                for (auto [tx, ty] : loneTexels) {
                    if (mayRead(mapping, size, px, py, tx, ty)) {
                        ASSERT_TRUE(layers & 1u) << "lone texel at pixel " << px << "," << py;
                    }
                }
                for (auto [tx, ty] : edgeTexels) {
                    if (mayRead(mapping, size, px, py, tx, ty)) {
                        ASSERT_TRUE(layers & 2u) << "edge texel at pixel " << px << "," << py;
                    }
                }
            }
        // Tiles that read no lit cell are left out: here about a third of
        // the window (the cells are 8 texels, 19 pixels across, so a lit
        // texel keeps whole tiles beside its own).
        EXPECT_GT(left, width * height / 4);
    }

    // Drawn together, a tile either layer lights gets both.
    const LayerRegions together({&lone, &edge}, straight, 0, 0, width, height, false);
    for (const LayerRegion& region : together.regions()) EXPECT_EQ(region.layers, 3u);
}

TEST(LayerRegions, CoverAllOrNothingAndKeepToTheClip) {
    const LitCells black = cellsOf(blackWith(32, 32, {}), 32, 32);
    const LitCells lit = cellsOf(std::vector<uint32_t>(32 * 32, 0xFF102030u), 32, 32);
    const LitCells unknown;
    LayerMapping mapping;
    mapping.right = 200;
    mapping.top = 100;

    const LayerRegions none({&black, &black}, mapping, 0, 0, 200, 100, true);
    EXPECT_TRUE(none.regions().empty());
    EXPECT_FALSE(none.coversAll());

    for (const LitCells* cells : {&lit, &unknown}) {
        const LayerRegions all({&black, cells}, mapping, 0, 0, 200, 100, false);
        EXPECT_TRUE(all.coversAll());
        ASSERT_EQ(all.regions().size(), 1u);
        EXPECT_EQ(all.regions()[0].layers, 3u);
    }

    // A clip (the scissor of the bars) bounds every region.
    const LitCells corner = cellsOf(blackWith(32, 32, {{0, 0}, {31, 31}}), 32, 32);
    const LayerRegions clipped({&corner}, mapping, 10, 5, 150, 90, true);
    ASSERT_FALSE(clipped.regions().empty());
    for (const LayerRegion& r : clipped.regions()) {
        EXPECT_GE(r.x, 10);
        EXPECT_GE(r.y, 5);
        EXPECT_LE(r.x + r.width, 150);
        EXPECT_LE(r.y + r.height, 90);
    }
}
