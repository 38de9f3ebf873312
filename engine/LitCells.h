// Which cells of a texture's level 0 hold any colour: a coarse grid over the
// stored texels, found once from the pixels, that answers whether a rectangle
// of texels (any integers: the texture repeats) is black throughout. A layer
// added to the picture changes nothing where every texel it samples is black,
// so such rectangles need not be drawn at all.
#pragma once

#include <cstdint>
#include <vector>

class LitCells {
public:
    // The cells' side in texels.
    static constexpr int cellSide = 8;

    // Nothing known: every texel counts as lit.
    LitCells() = default;

    // Reads width x height words (0xAARRGGBB, rows in any order, as long as
    // the queries count rows the same way). A texel is lit when its red,
    // green or blue is above 0; alpha does not count.
    void build(const uint32_t* words, int width, int height);
    // Back to knowing nothing, as when GL replaced the pixels.
    void forget();

    bool isKnown() const { return width > 0 && height > 0; }
    // The texels the grid was built over; 0 when nothing is known.
    int textureWidth() const { return width; }
    int textureHeight() const { return height; }
    // True when known and no texel is lit.
    bool allBlack() const { return isKnown() && litTotal == 0; }
    // True when every cell has a lit texel, or nothing is known.
    bool allLit() const { return !isKnown() || litTotal == across * down; }
    // Whether any texel of columns x0..x1 and rows y0..y1 (inclusive, x0 <= x1
    // and y0 <= y1, wrapped into the texture) lies in a lit cell; true when
    // nothing is known.
    bool anyLit(int x0, int y0, int x1, int y1) const;
    // The alpha every texel has, 0 to 255, or -1 when they differ or nothing
    // is known.
    int uniformAlpha() const { return alpha; }

private:
    // Lit cells in cell columns cx0..cx1 and rows cy0..cy1, inside the grid.
    int litCellsIn(int cx0, int cy0, int cx1, int cy1) const;

    int width = 0;  // texels
    int height = 0;
    int across = 0;  // cells
    int down = 0;
    int litTotal = 0;
    int alpha = -1;
    // Summed-area table of lit cells, (across + 1) x (down + 1): entry
    // (cx, cy) counts the lit cells left of column cx and below row cy.
    std::vector<int> summed;
};
