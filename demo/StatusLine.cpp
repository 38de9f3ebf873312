// StatusLine: a one-texel texture stretched into the bar, the font over it.
#include "demo/StatusLine.h"

#include <cstdint>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/Font.h"

// The bar is one texel, stretched by drawRect over the whole width of the picture.
void StatusLine::create(Engine& engine) {
    const uint32_t shade = 0xC0000000u;  // black, three quarters opaque
    bar = engine.createTexture(true, &shade, 1, 1);
}

// Answers 0 without a font; otherwise the height of 'I' (24 when the font has no such glyph) plus
// 4 pixels of padding, so a 20-pixel 'I' gives 24.
int StatusLine::height(Font* font) {
    if (!font) return 0;
    return (font->glyph('I') ? font->glyph('I')->getHeight() : 24) + 4;
}

void StatusLine::draw(Engine& engine, Font* font, const std::string& text) const {
    if (!shown || !font) return;
    const int height = engine.getHeight();
    // The text's own height: with 20 here and a 600-pixel picture, the bar spans rows 576 to 600
    // and the text starts at row 578.
    const int lineHeight = StatusLine::height(font) - 4;
    const int stage = engine.getTextureStage();
    engine.pushRenderStates();
    engine.setTextureStage(0);
    engine.setTexture(nullptr);
    engine.setRenderState(RenderState::fill, RenderState::fillSolid);
    engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
    if (bar) bar->drawRect(0, height - lineHeight - 4, engine.getWidth(), height, 0, 0, 1, 1);
    font->drawText(6, height - lineHeight - 2, text);
    engine.popRenderStates();
    engine.setTextureStage(stage);
}
