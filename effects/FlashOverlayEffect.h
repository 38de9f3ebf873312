// Full-screen images flashed additively over whatever scene is current: two
// series of ten images in eight slots, more slots the higher a time-driven
// intensity, each slot re-picking its image at a fixed rate.
#pragma once

#include "effects/Effect.h"

class Texture;

class FlashOverlayEffect final : public Effect {
public:
    static constexpr int frontSlotCount = 2;
    static constexpr int backSlotCount = 6;
    static constexpr int imageCount = 10;

    FlashOverlayEffect() = default;
    ~FlashOverlayEffect();
    FlashOverlayEffect(const FlashOverlayEffect&) = delete;
    FlashOverlayEffect& operator=(const FlashOverlayEffect&) = delete;

    void init(Engine* engine) override;
    // Recomputes the intensity and re-picks or empties the slots.
    void update() override;
    void draw() override;
    // update touches no GL: an unseen frame is its update.
    void skipFrame(int draws) override;
    void restart() override;

    static float intensityAt(float time);
    // Whether a slot may hold an image at an intensity.
    static bool frontSlotOpen(int slot, float intensity);
    static bool backSlotOpen(int slot, float intensity);

    int frontSlots[frontSlotCount] = {-1, -1};  // image index, -1 for empty
    float frontTimes[frontSlotCount] = {};      // time of the last pick
    int backSlots[backSlotCount] = {-1, -1, -1, -1, -1, -1};
    float backTimes[backSlotCount] = {};
    float intensity = 0;
    Texture* frontImages[imageCount] = {};  // "f1.jpg" ... "f9.jpg", "f0.jpg"
    Texture* backImages[imageCount] = {};   // "s1.jpg" ... "s9.jpg", "s0.jpg"
};
