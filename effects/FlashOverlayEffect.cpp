// FlashOverlayEffect: picks are made in update, so both eyes of a stereo
// frame see the same images; draw only lays them over the window.
#include "effects/FlashOverlayEffect.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "math/Pi.h"

namespace {

void loadSeries(Texture* images[FlashOverlayEffect::imageCount], char prefix) {
    // Index 0 holds image 1, index 9 image 0.
    char name[16];
    for (int i = 0; i < FlashOverlayEffect::imageCount; ++i) {
        std::snprintf(name, sizeof name, "%c%d.jpg", prefix, (i + 1) % 10);
        images[i] = loadTexture(false, name, true);
    }
}

// rand() mod 11 - 1: an image index, or -1 for an empty slot until the next pick.
int pickImage() { return std::rand() % 11 - 1; }

}  // namespace

FlashOverlayEffect::~FlashOverlayEffect() {
    for (Texture* texture : frontImages) delete texture;
    for (Texture* texture : backImages) delete texture;
}

void FlashOverlayEffect::init(Engine* engine) {
    this->engine = engine;
    loadSeries(frontImages, 'f');
    loadSeries(backImages, 's');
    startFrom(FlashOverlayState());
}

float FlashOverlayEffect::intensityAt(float time) {
    if (time > 20.5f && time < 21.5f) return 3 * std::sin((time - 20.5f) * pi<float>);
    if (time > 58 && time < 68) {
        float value = (time - 58) * 0.10810811f;
        if (time > 67) value *= 68 - time;
        return value;
    }
    if (time > 82) {
        float value = (time - 82) * 0.5f;
        if (time > 94) value *= (98 - time) * 0.25f;
        return value;
    }
    return 0;
}

bool FlashOverlayEffect::frontSlotOpen(int slot, float intensity) {
    return static_cast<float>(slot) * 0.5f + 1 < intensity;
}

bool FlashOverlayEffect::backSlotOpen(int slot, float intensity) {
    return static_cast<float>(slot) * 0.25f < intensity;
}

void FlashOverlayEffect::advanceFrame(FlashOverlayState& state) const {
    state.intensity = intensityAt(time);
    for (int i = 0; i < backSlotCount; ++i) {
        if (i < frontSlotCount) {
            if (frontSlotOpen(i, state.intensity)) {
                if (time - state.frontTimes[i] > 0.2f) {
                    state.frontSlots[i] = pickImage();
                    state.frontTimes[i] = time;
                }
            } else {
                state.frontSlots[i] = -1;
            }
        }
        if (backSlotOpen(i, state.intensity)) {
            if (time - state.backTimes[i] > 0.125f) {
                state.backSlots[i] = pickImage();
                state.backTimes[i] = time;
            }
        } else {
            state.backSlots[i] = -1;
        }
    }
}

void FlashOverlayEffect::render(const FlashOverlayState& state) const {
    // Every open slot lays its image over the whole window, front slots first;
    // a missing image adds nothing (an untextured rectangle would blank the
    // window in white). The engine sums the layers in its texture units where
    // it can, which adds exactly what one pass per layer would.
    Texture* layers[frontSlotCount + backSlotCount];
    int count = 0;
    bool drewAny = false;
    for (int i = 0; i < frontSlotCount; ++i)
        if (state.frontSlots[i] >= 0) {
            layers[count++] = frontImages[state.frontSlots[i]];
            drewAny = true;
        }
    for (int i = 0; i < backSlotCount; ++i)
        if (state.backSlots[i] >= 0) {
            layers[count++] = backImages[state.backSlots[i]];
            drewAny = true;
        }

    if (drewAny) {
        engine->setTextureStage(0);
        engine->setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
        engine->drawLayers(layers, count, 0, 0, engine->getWidth(), engine->getHeight(), 0, 0, 1,
                           1);
        engine->setTextureStage(1);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        engine->setTextureStage(0);
    }
}
