// LitCells: one pass over the texels marks the lit cells; a summed-area table
// over the cells then answers any rectangle in at most four look-ups per
// wrapped piece.
#include "engine/LitCells.h"

#include <algorithm>

namespace {

// The non-negative remainder: texel -1 of a repeating texture is its last.
int wrapped(int value, int size) {
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// Splits first..last (first <= last) of a repeating axis of `size` into at
// most two ranges inside 0..size-1; returns how many.
int wrappedRanges(int first, int last, int size, int out[2][2]) {
    if (static_cast<long long>(last) - first + 1 >= size) {
        out[0][0] = 0;
        out[0][1] = size - 1;
        return 1;
    }
    const int start = wrapped(first, size);
    const int end = start + (last - first);
    out[0][0] = start;
    out[0][1] = std::min(end, size - 1);
    if (end < size) return 1;
    out[1][0] = 0;
    out[1][1] = end - size;
    return 2;
}

}  // namespace

void LitCells::build(const uint32_t* words, int width, int height) {
    forget();
    if (!words || width <= 0 || height <= 0) return;
    this->width = width;
    this->height = height;
    across = (width + cellSide - 1) / cellSide;
    down = (height + cellSide - 1) / cellSide;

    std::vector<uint8_t> lit(static_cast<size_t>(across) * down, 0);
    const uint32_t firstAlpha = words[0] >> 24;
    bool sameAlpha = true;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = words + static_cast<size_t>(y) * width;
        uint8_t* cells = lit.data() + static_cast<size_t>(y / cellSide) * across;
        for (int x = 0; x < width; ++x) {
            const uint32_t word = row[x];
            if (word & 0xFFFFFFu) cells[x / cellSide] = 1;
            if (word >> 24 != firstAlpha) sameAlpha = false;
        }
    }
    alpha = sameAlpha ? static_cast<int>(firstAlpha) : -1;

    summed.assign(static_cast<size_t>(across + 1) * (down + 1), 0);
    for (int cy = 0; cy < down; ++cy)
        for (int cx = 0; cx < across; ++cx)
            summed[(cy + 1) * (across + 1) + cx + 1] =
                lit[cy * across + cx] + summed[cy * (across + 1) + cx + 1] +
                summed[(cy + 1) * (across + 1) + cx] - summed[cy * (across + 1) + cx];
    litTotal = summed.back();
}

void LitCells::forget() {
    width = height = across = down = litTotal = 0;
    alpha = -1;
    summed.clear();
}

int LitCells::litCellsIn(int cx0, int cy0, int cx1, int cy1) const {
    const int stride = across + 1;
    return summed[(cy1 + 1) * stride + cx1 + 1] - summed[cy0 * stride + cx1 + 1] -
           summed[(cy1 + 1) * stride + cx0] + summed[cy0 * stride + cx0];
}

bool LitCells::anyLit(int x0, int y0, int x1, int y1) const {
    if (!isKnown()) return true;
    if (litTotal == 0) return false;
    int columns[2][2], rows[2][2];
    const int columnRanges = wrappedRanges(x0, x1, width, columns);
    const int rowRanges = wrappedRanges(y0, y1, height, rows);
    for (int i = 0; i < columnRanges; ++i)
        for (int j = 0; j < rowRanges; ++j)
            if (litCellsIn(columns[i][0] / cellSide, rows[j][0] / cellSide,
                           columns[i][1] / cellSide, rows[j][1] / cellSide) > 0)
                return true;
    return false;
}
