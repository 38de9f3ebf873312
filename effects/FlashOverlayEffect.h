// Full-screen images flashed additively over whatever scene is current: two
// series of ten images in eight slots, more slots the higher a time-driven
// intensity, each slot re-picking its image at a fixed rate.
#pragma once

#include "effects/StatefulEffect.h"

class Texture;

// Everything the overlay moves from frame to frame: each slot's image and
// the time of its last pick, and the intensity.
struct FlashOverlayState {
    static constexpr int frontSlotCount = 2;
    static constexpr int backSlotCount = 6;
    int frontSlots[frontSlotCount] = {-1, -1};  // image index, -1 for empty
    float frontTimes[frontSlotCount] = {};      // time of the last pick
    int backSlots[backSlotCount] = {-1, -1, -1, -1, -1, -1};
    float backTimes[backSlotCount] = {};
    float intensity = 0;
};

class FlashOverlayEffect final : public StatefulEffect<FlashOverlayState> {
public:
    static constexpr int frontSlotCount = FlashOverlayState::frontSlotCount;
    static constexpr int backSlotCount = FlashOverlayState::backSlotCount;
    static constexpr int imageCount = 10;

    FlashOverlayEffect() = default;
    ~FlashOverlayEffect();
    FlashOverlayEffect(const FlashOverlayEffect&) = delete;
    FlashOverlayEffect& operator=(const FlashOverlayEffect&) = delete;

    void init(Engine* engine) override;

    static float intensityAt(float time);
    // Whether a slot may hold an image at an intensity.
    static bool frontSlotOpen(int slot, float intensity);
    static bool backSlotOpen(int slot, float intensity);

    Texture* frontImages[imageCount] = {};  // "f1.jpg" ... "f9.jpg", "f0.jpg"
    Texture* backImages[imageCount] = {};   // "s1.jpg" ... "s9.jpg", "s0.jpg"

private:
    // Recomputes the intensity and re-picks or empties the slots; both eyes
    // of a stereo frame see the same images.
    void advanceFrame(FlashOverlayState& state) const override;
    // Lays the slots' images over the window.
    void render(const FlashOverlayState& state) const override;
};
