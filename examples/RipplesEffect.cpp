// RipplesEffect: each ring is a band of 32 quads, added to the picture.
#include "examples/RipplesEffect.h"

#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Vertex.h"
#include "math/Pi.h"

// Centres fall in -100..99 horizontally and -70..69 vertically, and each ring takes one of the
// three palette colours, all fixed for the effect's life.
void RipplesEffect::init(Engine* engine) {
    this->engine = engine;
    static const unsigned palette[] = {0xFF4080FFu, 0xFFFF8040u, 0xFF80FFC0u};
    for (int i = 0; i < RipplesState::count; ++i) {
        centreX[i] = static_cast<float>(std::rand() % 200 - 100);
        centreY[i] = static_cast<float>(std::rand() % 140 - 70);
        colour[i] = palette[std::rand() % 3];
    }
    startFrom(RipplesState());
}

void RipplesEffect::advanceFrame(RipplesState& state) const {
    // Only rings that have opened (age >= 0) grow older.
    for (float& age : state.age)
        if (age >= 0) age += dt;
    state.wait -= dt;
    // One ring opens per whole interval elapsed, so a long frame opens several; wait starts at 0,
    // so the first frame opens ring 0 at once. Eight rings 0.4 s apart reuse a slot after 3.2 s,
    // past the 3 s lifetime.
    while (state.wait <= 0) {
        state.age[state.next] = 0;
        // The speed lies in 20..59 units a second.
        state.speed[state.next] = static_cast<float>(20 + std::rand() % 40);
        state.next = (state.next + 1) % RipplesState::count;
        state.wait += interval;
    }
}

void RipplesEffect::render(const RipplesState& state) const {
    engine->setTextureStage(0);
    engine->setTexture(nullptr);
    engine->setRenderState(RenderState::blend, RenderState::blendColourAdditive);
    engine->setRenderState(RenderState::culling, RenderState::cullOff);
    engine->setRenderState(RenderState::depth, RenderState::depthOff);
    constexpr int segments = 32;
    for (int i = 0; i < RipplesState::count; ++i) {
        const float age = state.age[i];
        if (age < 0 || age > lifetime) continue;
        // Each ring is a band 4 units wide whose inner radius grows linearly: at age 1 and speed
        // 30 it spans radii 30 to 34.
        const float inner = age * state.speed[i];
        const float outer = inner + 4;
        // Fades out as it widens: the colour's channels scaled down.
        const float fade = 1 - age / lifetime;
        // Each RGB byte is scaled by fade while alpha stays 0xFF, and under additive blending a
        // darker colour adds less light. At age 1.5, fade is 0.5, so 0xFF becomes 127.
        const auto scale = [&](unsigned shift) {
            return static_cast<unsigned>(static_cast<float>((colour[i] >> shift) & 0xFF) * fade)
                   << shift;
        };
        const unsigned shade = 0xFF000000u | scale(16) | scale(8) | scale(0);
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * pi<float> * static_cast<float>(s) / segments;
            const float a1 = 2 * pi<float> * static_cast<float>(s + 1) / segments;
            Vertex v[4] = {};
            const float radii[2] = {inner, outer};
            // Even k lie on the inner radius and odd k on the outer; k 0 and 1 sit at a0, 2 and 3
            // at a1, so triangles 0-1-2 and 1-2-3 cover the segment.
            for (int k = 0; k < 4; ++k) {
                const float a = k < 2 ? a0 : a1;
                v[k].x = centreX[i] + radii[k % 2] * std::cos(a);
                v[k].y = centreY[i] + radii[k % 2] * std::sin(a);
                v[k].z = 200;
                v[k].colour = shade;
            }
            engine->drawTriangle(&v[0]);
            engine->drawTriangle(&v[1]);
        }
    }
    engine->setRenderState(RenderState::depth, RenderState::depthLess);
    engine->setRenderState(RenderState::blend, RenderState::blendOff);
}
