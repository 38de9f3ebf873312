// LayerRegions: the mapping is separable, so each layer's texel columns are
// found once per column of tiles and its texel rows once per row of tiles;
// a tile then costs one cell look-up per layer. Runs of equal tiles in a row
// become rectangles, and a rectangle grows upwards while the row above has
// the same run.
#include "engine/LayerRegions.h"

#include <algorithm>
#include <cmath>

#include "engine/LitCells.h"

namespace {

// The first and last texel that bilinear filtering reads for the pixels
// first..last along one axis of a texture `size` texels long, where the
// rectangle's edges at window coordinates edge0 and edge1 carry texture
// coordinates coord0 and coord1; one texel more on each side covers any
// rounding in the rasteriser. Whole ranges are shifted by whole repeats of
// the texture, so huge coordinates give small numbers.
void texelsRead(double edge0, double edge1, double coord0, double coord1, int first, int last,
                int size, int& low, int& high) {
    const double perPixel = (coord1 - coord0) / (edge1 - edge0);
    auto texel = [&](int pixel) {
        return (coord0 + (pixel + 0.5 - edge0) * perPixel) * size - 0.5;
    };
    double a = texel(first), b = texel(last);
    if (a > b) std::swap(a, b);
    if (!std::isfinite(a) || !std::isfinite(b) || b - a >= size) {
        low = 0;
        high = size - 1;
        return;
    }
    const double repeats = std::floor(a / size) * size;
    low = static_cast<int>(std::floor(a - repeats)) - 1;
    high = static_cast<int>(std::floor(b - repeats)) + 2;
}

// The tiles along one axis: window pixels from..to-1 cut at multiples of the
// tile side, as [start, end) pairs.
std::vector<std::pair<int, int>> tilesAlong(int from, int to) {
    std::vector<std::pair<int, int>> tiles;
    for (int start = from; start < to;) {
        const int next = (start / LayerRegions::tileSide + 1) * LayerRegions::tileSide;
        const int end = std::min(next, to);
        tiles.push_back({start, end});
        start = end;
    }
    return tiles;
}

}  // namespace

LayerRegions::LayerRegions(const std::vector<const LitCells*>& layers, const LayerMapping& mapping,
                           int clipX0, int clipY0, int clipX1, int clipY1, bool eachLayer) {
    const int count = static_cast<int>(layers.size());
    if (count == 0 || count > maxLayers) return;
    if (mapping.left == mapping.right || mapping.bottom == mapping.top) return;

    // The pixels the rectangle can reach, a pixel to spare at each edge.
    const int x0 =
        std::max(clipX0, static_cast<int>(std::floor(std::min(mapping.left, mapping.right))));
    const int x1 =
        std::min(clipX1, static_cast<int>(std::ceil(std::max(mapping.left, mapping.right))));
    const int y0 =
        std::max(clipY0, static_cast<int>(std::floor(std::min(mapping.bottom, mapping.top))));
    const int y1 =
        std::min(clipY1, static_cast<int>(std::ceil(std::max(mapping.bottom, mapping.top))));
    if (x0 >= x1 || y0 >= y1) return;

    const uint32_t all = count == 32 ? ~0u : (1u << count) - 1;
    const bool litEverywhere = std::all_of(layers.begin(), layers.end(), [](const LitCells* cells) {
        return !cells || cells->allLit();
    });
    if (litEverywhere) {
        found.push_back({x0, y0, x1 - x0, y1 - y0, all});
        everywhere = true;
        return;
    }

    const auto columns = tilesAlong(x0, x1);
    const auto rows = tilesAlong(y0, y1);
    std::vector<uint32_t> masks(columns.size() * rows.size(), 0);
    std::vector<std::pair<int, int>> texelColumns(columns.size()), texelRows(rows.size());
    for (int layer = 0; layer < count; ++layer) {
        const LitCells* cells = layers[layer];
        const uint32_t bit = 1u << layer;
        if (!cells || cells->allLit()) {
            for (uint32_t& mask : masks) mask |= bit;
            continue;
        }
        if (cells->allBlack()) continue;
        for (size_t c = 0; c < columns.size(); ++c)
            texelsRead(mapping.left, mapping.right, mapping.uLeft, mapping.uRight, columns[c].first,
                       columns[c].second - 1, cells->textureWidth(), texelColumns[c].first,
                       texelColumns[c].second);
        for (size_t r = 0; r < rows.size(); ++r)
            texelsRead(mapping.bottom, mapping.top, mapping.vBottom, mapping.vTop, rows[r].first,
                       rows[r].second - 1, cells->textureHeight(), texelRows[r].first,
                       texelRows[r].second);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < columns.size(); ++c)
                if (cells->anyLit(texelColumns[c].first, texelRows[r].first, texelColumns[c].second,
                                  texelRows[r].second))
                    masks[r * columns.size() + c] |= bit;
    }
    if (!eachLayer)
        for (uint32_t& mask : masks) mask = mask ? all : 0;
    everywhere =
        std::all_of(masks.begin(), masks.end(), [&](uint32_t mask) { return mask == all; });
    if (everywhere) {
        found.push_back({x0, y0, x1 - x0, y1 - y0, all});
        return;
    }

    // Runs along each row; a run the row below ended with the same columns
    // and layers grows upwards instead of starting anew.
    std::vector<size_t> open;  // indices into found of the rectangles ending at the row below
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<size_t> nowOpen;
        for (size_t c = 0; c < columns.size();) {
            const uint32_t mask = masks[r * columns.size() + c];
            size_t end = c + 1;
            while (end < columns.size() && masks[r * columns.size() + end] == mask) ++end;
            if (mask) {
                const int left = columns[c].first, width = columns[end - 1].second - left;
                auto grows = std::find_if(open.begin(), open.end(), [&](size_t i) {
                    return found[i].x == left && found[i].width == width && found[i].layers == mask;
                });
                if (grows != open.end()) {
                    found[*grows].height += rows[r].second - rows[r].first;
                    nowOpen.push_back(*grows);
                } else {
                    found.push_back(
                        {left, rows[r].first, width, rows[r].second - rows[r].first, mask});
                    nowOpen.push_back(found.size() - 1);
                }
            }
            c = end;
        }
        open = nowOpen;
    }
}
