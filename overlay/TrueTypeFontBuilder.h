// Rasterises the glyphs of a TrueType font held in memory into glyph textures.
#pragma once

#include <string>

class FileData;
class Font;

class TrueTypeFontBuilder {
public:
    virtual ~TrueTypeFontBuilder();
    // One texture per byte of charset (the default set when empty), size pixels
    // high, rendered at an em size of size - 2. Null, with one line on standard
    // error, when FreeType cannot open the file or the size is unusable.
    Font* build(const FileData* file, const std::string& charset, int size);
};
