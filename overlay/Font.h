// A bitmap font: up to 256 glyph textures indexed by byte, drawn one textured
// quad per character in window pixels. No atlas, no kerning, no Unicode: a
// glyph's advance is the width of its texture.
#pragma once

#include <string>

class Texture;
class Image;

class Font {
public:
    explicit Font(const std::string& charset);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The character set the font was built from (kept, not used for drawing).
    const std::string& charset() const { return characterSet; }
    Texture* glyph(int code) const { return glyphTextures[code & 0xFF]; }
    // Stores texture at code & 0xFF; the font owns it and deletes the glyph it replaces.
    void setGlyph(Texture* texture, int code);

    // Draws text with its first glyph's top-left corner at window pixel (x, y).
    // Small letters without a glyph use their capital; a line feed returns to x
    // one line lower; spaces and bytes without a glyph advance by the width of "I".
    void drawText(int x, int y, const std::string& text);

private:
    std::string characterSet;
    Texture* glyphTextures[256] = {};
};

// The 97 ISO 8859-1 characters a TrueType font is built from when the caller
// passes an empty character set.
extern const char* const defaultFontCharset;

// Reads the file through the current file system. A ".ttf" file is rasterised
// at sizeOrCellHeight pixels; anything else is decoded as an image and cut into
// cellWidth x sizeOrCellHeight cells. Null (with one line on standard error)
// when the file is missing or cannot be used.
Font* loadFont(const char* fileName, const std::string& charset, int cellWidth,
               int sizeOrCellHeight);
// Cuts an image the caller keeps into glyph cells (see GlyphGridFontBuilder).
Font* buildGlyphGridFont(const Image* image, const std::string& charset, int cellWidth,
                         int cellHeight);
