// Where on the screen each of a few layers, laid over one rectangle with the
// same texture coordinates, can add colour: the rectangle's pixels cut into
// square tiles, each tile marked with the layers that sample a lit cell of
// their texture there (LitCells), and tiles of the same layers joined into as
// few rectangles as rows and columns allow. A tile no layer lights is left
// out. The tiles err towards lit: a layer is left out of a tile only when
// every texel that bilinear filtering of any of its pixels can reach, with a
// texel to spare on each side, lies in a black cell.
#pragma once

#include <cstdint>
#include <vector>

class LitCells;

// A rectangle of window pixels (GL's rows, counted from the bottom) and the
// layers to draw there: bit i for layer i.
struct LayerRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t layers = 0;
};

// How a screen rectangle maps onto its textures: window coordinates of its
// edges (x grows to the right, y upwards) and the texture coordinates there.
// The texture coordinates vary linearly across the window, as they do for a
// flat rectangle facing the viewer, and repeat beyond 0 to 1.
struct LayerMapping {
    double left = 0, right = 0, bottom = 0, top = 0;
    double uLeft = 0, uRight = 1, vBottom = 0, vTop = 1;
};

class LayerRegions {
public:
    // The tiles' side in window pixels.
    static constexpr int tileSide = 32;
    // The most layers one call can mark.
    static constexpr int maxLayers = 32;

    // The layers' cells (null: nothing known, lit everywhere), the mapping and
    // the window pixels drawing can reach: columns clipX0 to clipX1 - 1, rows
    // clipY0 to clipY1 - 1. With `eachLayer` false a tile that any layer
    // lights gets every layer (for layers that must be drawn together).
    LayerRegions(const std::vector<const LitCells*>& layers, const LayerMapping& mapping,
                 int clipX0, int clipY0, int clipX1, int clipY1, bool eachLayer);

    const std::vector<LayerRegion>& regions() const { return found; }
    // True when every layer may add colour over every pixel the rectangle
    // reaches: nothing can be left out.
    bool coversAll() const { return everywhere; }

private:
    std::vector<LayerRegion> found;
    bool everywhere = false;
};
