// Stacked full-window layers on a real GL: summing them in the texture units
// gives the very pixels of one additive drawRect per layer, with and without
// the extended path, and leaves no unit combining afterwards; leaving out the
// places where layers are black changes no pixel either, and happens only
// where black adds nothing. The warm-up leaves neither pixels nor states
// behind.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "tests/support/EngineHarness.h"

namespace {

constexpr int windowWidth = 96;
constexpr int windowHeight = 64;

// Opaque textures of bright noise, so sums of a few of them saturate.
std::vector<Texture*> makeLayers(int count) {
    std::vector<Texture*> layers;
    uint32_t state = 2024u;
    for (int n = 0; n < count; ++n) {
        std::vector<uint32_t> pixels(32 * 32);
        for (uint32_t& p : pixels) {
            state = state * 1664525u + 1013904223u;
            p = 0xFF000000u | (state >> 8 & 0x7F7F7Fu);
        }
        layers.push_back(createTexture(n % 2 == 0, pixels.data(), 32, 32));
    }
    return layers;
}

// A background that is not flat, so the layers add to different values.
void drawBackground(Engine& engine) {
    engine.setClearColor(0xFF203040u);
    engine.clear(ClearFlag::colour | ClearFlag::depth);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, windowWidth / 2, windowHeight);
    engine.setClearColor(0xFFC08060u);
    engine.clear(ClearFlag::colour);
    glDisable(GL_SCISSOR_TEST);
}

struct Pictures {
    std::vector<uint32_t> onePassEach, summed;
    int units = 0;
};

// The same layers drawn once per layer through drawRect and once through
// drawLayers, over the same background, with the coordinates the film flicker
// uses (v over 1 repeats the image).
Pictures drawBothWays(int count, bool extended, bool withGap) {
    Pictures out;
    HarnessOptions options;
    options.width = windowWidth;
    options.height = windowHeight;
    options.extendedFeatures = extended;
    const bool ran = runInEngine(
        [&](Engine& engine) {
            std::vector<Texture*> layers = makeLayers(count);
            std::vector<Texture*> withNulls;
            for (Texture* layer : layers) {
                withNulls.push_back(layer);
                if (withGap) withNulls.push_back(nullptr);
            }
            auto blend = [&] {
                engine.setTextureStage(0);
                engine.setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
            };

            drawBackground(engine);
            blend();
            for (Texture* layer : layers)
                layer->drawRect(0, 0, windowWidth, windowHeight, 0, 0.3f, 1, 1.7f);
            out.onePassEach = readPixels(0, 0, windowWidth, windowHeight);

            drawBackground(engine);
            blend();
            engine.drawLayers(withNulls.data(), static_cast<int>(withNulls.size()), 0, 0,
                              windowWidth, windowHeight, 0, 0.3f, 1, 1.7f);
            out.summed = readPixels(0, 0, windowWidth, windowHeight);
            out.units = engine.layerUnits();

            // Units 1 and up no longer texture, and unit 0 is active again.
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            EXPECT_EQ(active, GL_TEXTURE0_ARB);
            EXPECT_EQ(engine.getTextureStage(), 0);
            if (extended) {
                for (int unit = 1; unit < out.units; ++unit) {
                    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
                    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
                }
                glActiveTextureARB(GL_TEXTURE0_ARB);
            }
            for (Texture* layer : layers) delete layer;
        },
        options);
    EXPECT_TRUE(ran);
    return out;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return count;
}

}  // namespace

TEST(Layers, SummedInUnitsGiveThePixelsOfOnePassEach) {
    // 9 layers on 8 units take two passes; a gap of nulls is left out.
    const struct {
        int count;
        bool extended;
        bool withGap;
    } cases[] = {{2, true, false}, {3, true, true},  {8, true, false},
                 {9, true, false}, {8, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        const Pictures pictures = drawBothWays(c.count, c.extended, c.withGap);
        ASSERT_FALSE(pictures.onePassEach.empty());
        EXPECT_EQ(differing(pictures.onePassEach, pictures.summed), 0)
            << c.count << " layers, extended " << c.extended;
        // Something was drawn: the layers brighten the background.
        EXPECT_NE(pictures.onePassEach[0] & 0xFFFFFFu, 0xC08060u);
        if (c.extended)
            EXPECT_GE(pictures.units, 2);
        else
            EXPECT_EQ(pictures.units, 1);
    }
}

namespace {

// Mostly black 64 x 64 pictures, each with its own kind of light.
enum class Art { lone, cellEdges, lines, black, noise };

std::vector<uint32_t> picture(Art art) {
    const int size = 64;
    std::vector<uint32_t> pixels(size * size, 0xFF000000u);
    auto set = [&](int x, int y, uint32_t rgb) { pixels[y * size + x] = 0xFF000000u | rgb; };
    uint32_t state = 77u;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    switch (art) {
    case Art::lone: set(19, 37, 0xF0E0D0u); break;  // one texel inside a cell
    case Art::cellEdges:  // on both sides of cell borders (cells are 8 texels)
        for (int i = 0; i < size; ++i) {
            set(15, i, 0x80FF40u);
            set(i, 24, 0x2040FFu);
        }
        break;
    case Art::lines:  // thin diagonal strokes, as the emblem's hairlines
        for (int i = 0; i < 40; ++i) {
            set(5 + i, 50 - i, 0x60A0FFu);
            set(30 + i / 2, 10 + i / 3, 0xFFA040u);
        }
        break;
    case Art::black: break;
    case Art::noise:
        for (uint32_t& p : pixels) p = 0xFF000000u | (next() >> 8 & 0x7F7F7Fu);
        break;
    }
    return pixels;
}

struct LayerCase {
    std::string name;
    std::vector<Art> layers;
    float vBottom = 0, vTop = 1;
    int blend = RenderState::blendAlphaAdditive;  // -1: one minus source colour, as the text
    bool extended = true;
    int alpha = 255;          // the layers' alpha (setAlpha), 255 for none
    bool firstFaded = false;  // only the first layer gets the alpha
    bool redFog = false;
};

// The layers drawn by drawLayers knowing their black cells (in `summed`),
// and again with nothing known of them, so every layer is drawn whole (in
// `onePassEach`).
Pictures drawCaseBothWays(const LayerCase& c) {
    const int width = 150, height = 100;  // partial tiles at the right and top
    Pictures out;
    HarnessOptions options;
    options.width = width;
    options.height = height;
    options.extendedFeatures = c.extended;
    const bool ran = runInEngine(
        [&](Engine& engine) {
            std::vector<Texture*> layers;
            for (Art art : c.layers) {
                const std::vector<uint32_t> pixels = picture(art);
                layers.push_back(createTexture(false, pixels.data(), 64, 64));
                if (c.alpha != 255 && (!c.firstFaded || layers.size() == 1))
                    layers.back()->setAlpha(c.alpha, false);
            }
            auto background = [&] {
                engine.setClearColor(0xFF203040u);
                engine.clear(ClearFlag::colour | ClearFlag::depth);
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, width / 3, height);
                engine.setClearColor(0xFFC08060u);
                engine.clear(ClearFlag::colour);
                glDisable(GL_SCISSOR_TEST);
                engine.setTextureStage(0);
                if (c.blend < 0) {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
                } else {
                    engine.setRenderState(RenderState::blend, c.blend);
                }
                if (c.redFog) {
                    engine.setFogColor(1, 0, 0);
                    engine.setFogDensity(0.5f);
                    engine.setRenderState(RenderState::fog, RenderState::fogExponential);
                }
            };
            auto draw = [&] {
                background();
                engine.drawLayers(layers.data(), static_cast<int>(layers.size()), 0, 0, width,
                                  height, 0, c.vBottom, 1, c.vTop);
                return readPixels(0, 0, width, height);
            };
            out.summed = draw();
            for (Texture* layer : layers) layer->forgetLitCells();
            out.onePassEach = draw();
            for (Texture* layer : layers) delete layer;
        },
        options);
    EXPECT_TRUE(ran);
    return out;
}

}  // namespace

TEST(Layers, LeavingOutBlackPlacesChangesNoPixel) {
    using A = Art;
    const int off = RenderState::blendOff;
    const LayerCase cases[] = {
        {"lone texel", {A::lone}},
        {"cell edges", {A::cellEdges}},
        {"three summed", {A::lone, A::cellEdges, A::lines}},
        {"with noise", {A::lines, A::noise, A::cellEdges}},
        {"all black", {A::black, A::black}},
        {"nine: two passes",
         {A::lines, A::lone, A::cellEdges, A::lines, A::lone, A::cellEdges, A::lines, A::lone,
          A::cellEdges}},
        {"flicker coordinates", {A::lines, A::cellEdges}, 0.3f, 1.7f},
        {"colour additive", {A::lines, A::lone}, 0, 1, RenderState::blendColourAdditive},
        {"one minus source colour", {A::lines}, 0, 1, -1},
        {"without the extended path",
         {A::lone, A::cellEdges, A::lines},
         0,
         1,
         RenderState::blendAlphaAdditive,
         false},
        {"faded alike",
         {A::lines, A::cellEdges, A::lone},
         0,
         1,
         RenderState::blendAlphaAdditive,
         true,
         128},
        {"first faded",
         {A::lines, A::cellEdges, A::lone},
         0,
         1,
         RenderState::blendAlphaAdditive,
         true,
         90,
         true},
        // Black replaces or is fogged red: nothing may be left out.
        {"blend off", {A::lone}, 0, 1, off},
        {"red fog",
         {A::lines, A::lone},
         0,
         1,
         RenderState::blendAlphaAdditive,
         true,
         255,
         false,
         true},
    };
    for (const LayerCase& c : cases) {
        const Pictures pictures = drawCaseBothWays(c);
        ASSERT_FALSE(pictures.onePassEach.empty()) << c.name;
        EXPECT_EQ(differing(pictures.onePassEach, pictures.summed), 0) << c.name;
    }
}

TEST(Layers, BlackLayersFillNothing) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        const std::vector<uint32_t> black = picture(Art::black);
        Texture* layers[2] = {createTexture(false, black.data(), 64, 64),
                              createTexture(false, black.data(), 64, 64)};
        engine.setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
        const int before = engine.getPrimitiveCount();
        engine.drawLayers(layers, 2, 0, 0, engine.getWidth(), engine.getHeight(), 0, 0, 1, 1);
        EXPECT_EQ(engine.getPrimitiveCount(), before);
        engine.setRenderState(RenderState::blend, RenderState::blendOff);
        engine.drawLayers(layers, 2, 0, 0, engine.getWidth(), engine.getHeight(), 0, 0, 1, 1);
        EXPECT_GT(engine.getPrimitiveCount(), before);
        for (Texture* layer : layers) delete layer;
    }));
}

TEST(WarmUp, LeavesNoPixelsAndNoStates) {
    HarnessOptions options;
    options.width = windowWidth;
    options.height = windowHeight;
    ASSERT_TRUE(runInEngine(
        [&](Engine& engine) {
            engine.setClearColor(0xFF102030u);
            engine.clear(ClearFlag::colour);
            engine.setTextureStage(1);
            engine.setMatrixMode(MatrixMode::projection);
            const int blendBefore = engine.getRenderState(RenderState::blend);
            GLfloat projection[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projection);

            std::vector<Texture*> layers = makeLayers(3);
            engine.warmUp([&] {
                engine.setTextureStage(0);
                engine.setMatrixMode(MatrixMode::modelView);
                engine.translate(1, 2, 3);
                engine.setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
                glEnable(GL_FOG);
                engine.drawLayers(layers.data(), 3, 0, 0, windowWidth, windowHeight, 0, 0, 1, 1);
            });

            // The warm-up's pictures are wiped; what was drawn before them too.
            EXPECT_EQ(readRgb(5, 5), 0u);
            EXPECT_EQ(readRgb(windowWidth - 1, windowHeight - 1), 0u);
            EXPECT_EQ(engine.getTextureStage(), 1);
            EXPECT_EQ(engine.getMatrixMode(), MatrixMode::projection);
            EXPECT_EQ(engine.getRenderState(RenderState::blend), blendBefore);
            EXPECT_FALSE(glIsEnabled(GL_FOG));
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            EXPECT_EQ(active, GL_TEXTURE1_ARB);
            GLfloat after[16];
            glGetFloatv(GL_PROJECTION_MATRIX, after);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], projection[i]);
            glMatrixMode(GL_MODELVIEW);
            glGetFloatv(GL_MODELVIEW_MATRIX, after);
            EXPECT_EQ(after[12], 0.0f);  // the translation is gone
            for (Texture* layer : layers) delete layer;
        },
        options));
}
