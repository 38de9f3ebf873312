// Stacked full-window layers on a real GL: summing them in the texture units
// gives the very pixels of one additive drawRect per layer, with and without
// the extended path, and leaves no unit combining afterwards. The warm-up
// leaves neither pixels nor states behind.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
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
