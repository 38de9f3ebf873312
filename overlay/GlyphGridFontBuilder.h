// Cuts glyph textures out of an image laid out as a grid of equal cells.
#pragma once

#include <string>

class Font;
class Image;

class GlyphGridFontBuilder {
public:
    virtual ~GlyphGridFontBuilder();
    // One cellWidth x cellHeight cell per byte of charset, read left to right
    // along the pixel array: a cell row ends with the cell whose columns pass the
    // image's right edge (those columns continue on the next pixel rows). Words
    // a cell would read beyond the pixel array become background. Null when the
    // cell size is not positive.
    Font* build(const Image* image, const std::string& charset, int cellWidth, int cellHeight);
};
