// Font: glyph ownership, text drawing, and loadFont, which picks the builder
// from the file's extension.
#include "overlay/Font.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/GlyphGridFontBuilder.h"
#include "overlay/TrueTypeFontBuilder.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"

// Two literals joined into one; each \x escape is one ISO 8859-1 byte, so each byte is one
// character code.
const char* const defaultFontCharset =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "&\xE9~\"#'{([-|\xE8_\\\xE7\xE0@)]=+}^$*%\xF9!:;.,?/";

Font::Font(const std::string& charset) : characterSet(charset) {}

Font::~Font() {
    for (Texture*& texture : glyphTextures) {
        delete texture;
        texture = nullptr;
    }
}

void Font::setGlyph(Texture* texture, int code) {
    // Masking keeps any int, negatives included, in 0..255; storing the same texture again skips
    // the delete, which would leave the slot pointing at freed memory.
    Texture*& slot = glyphTextures[code & 0xFF];
    if (slot != texture) delete slot;
    slot = texture;
}

void Font::drawText(int x, int y, const std::string& text) {
    Engine* engine = currentEngine();
    if (!engine) return;

    engine->pushRenderStates();
    engine->setTextureStage(0);
    // Blending cuts the glyph backgrounds away.
    engine->setRenderState(RenderState::blend, RenderState::blendAlpha);

    // The space advance and line height come from "I". A font without it still
    // lays text out: lines as high as its first glyph, spaces half a line wide.
    int spaceAdvance = 0;
    int lineHeight = 0;
    if (Texture* capitalI = glyphTextures[static_cast<unsigned char>('I')]) {
        spaceAdvance = capitalI->getWidth();
        lineHeight = capitalI->getHeight();
    } else {
        // With no glyph at all, lines are 8 high and spaces 4; a first glyph 13 high gives spaces
        // of 6, and heights of 0 or 1 still advance 1.
        lineHeight = 8;
        for (Texture* texture : glyphTextures) {
            if (texture) {
                lineHeight = texture->getHeight();
                break;
            }
        }
        spaceAdvance = lineHeight > 1 ? lineHeight / 2 : 1;
    }

    const int startX = x;
    for (const char byte : text) {
        // Going through unsigned char sends bytes above 127 to slots 128..255 instead of negative
        // indices.
        int c = static_cast<unsigned char>(byte);
        Texture* glyph = glyphTextures[c];
        if (!glyph && c >= 'a' && c <= 'z') {
            // In ASCII the small letters sit 32 above the capitals, so 'g' (103) becomes 'G' (71);
            // if that glyph is missing too, the byte advances like a space.
            c -= 32;
            glyph = glyphTextures[c];
        }
        // A line feed and a space never draw, even when a glyph is stored at their code.
        if (c == '\n') {
            x = startX;
            y += lineHeight;
        } else if (glyph && c != ' ') {
            glyph->draw(x, y);
            x += glyph->getWidth();
        } else {
            x += spaceAdvance;
        }
    }

    engine->popRenderStates();
}

Font* loadFont(const char* fileName, const std::string& charset, int cellWidth,
               int sizeOrCellHeight) {
    FileData* file = readFile(fileName);
    if (!file) {
        reportMissingFile("font", fileName);
        return nullptr;
    }
    Font* font = nullptr;
    if (file->extension() == "TTF") {
        TrueTypeFontBuilder* builder = new TrueTypeFontBuilder;
        font = builder->build(file, charset, sizeOrCellHeight);
        delete builder;
    } else if (Image* image = loadImageCounted(file, true, "font")) {
        GlyphGridFontBuilder* builder = new GlyphGridFontBuilder;
        font = builder->build(image, charset, cellWidth, sizeOrCellHeight);
        delete builder;
        delete image;
    }
    // Each builder lives for one build; the image and file are freed whether or not a font was
    // made.
    delete file;
    return font;
}
