// The second scene: a stack of spinning tori, pairs of riders following a
// looping random path, falling streaks of light, a flickering full-screen
// film overlay and two timed image flashes.
#pragma once

#include "effects/StatefulEffect.h"
#include "effects/Streak.h"
#include "engine/Light.h"

class Curve;
class Mesh;
class Texture;

// What one draw of the film flicker shows: the held image and a fresh
// random one over a stretch of their height.
struct TorusFlicker {
    int held = 0;
    int fresh = 0;
    float vBottom = 0;
    float vTop = 1;
};

// Everything the torus stack moves from frame to frame.
struct TorusStackState {
    static constexpr int streakCount = 256;
    float streakY[streakCount] = {};  // each streak's head, falling by speed x dt
    // The flicker's held image and stretch, moved on one draw in ten.
    int flickerIndex = 0;
    float flickerVBottom = 0;
    float flickerVTop = 1.0f;
    TorusFlicker shown;  // what the last draw showed
};

class TorusStackEffect final : public StatefulEffect<TorusStackState> {
public:
    static constexpr int riderPasses = 6;
    static constexpr int streakCount = TorusStackState::streakCount;

    TorusStackEffect() = default;
    ~TorusStackEffect();
    TorusStackEffect(const TorusStackEffect&) = delete;
    TorusStackEffect& operator=(const TorusStackEffect&) = delete;

    void init(Engine* engine) override;
    // Its drawing leaves the global ambient light black.
    void handOn(DeviceCarry& carry) const override;

    // The path times of the six rider passes at a time, each wrapped into
    // 0 to 25 s; a pass also looks ahead by riderLookAhead.
    static void riderTimes(float time, float out[riderPasses]);
    static constexpr float riderLookAhead = 4.14f;

    // Screen rectangles of the slider and the zooming flash on a W x H
    // window; false outside their (open) time windows.
    struct Rect {
        int left, top, right, bottom;
    };
    static bool sliderRect(float time, int width, int height, Rect& out);
    static bool flashRect(float time, int width, int height, Rect& out);

    Curve* paths[3] = {nullptr, nullptr, nullptr};  // x, unused, z - 50
    Texture* flickerTextures[10] = {};
    Texture* streakTexture = nullptr;
    Texture* flashTexture = nullptr;
    Texture* sliderTexture = nullptr;
    Mesh* riderMesh = nullptr;
    Mesh* torusMesh = nullptr;
    Mesh* unusedMesh = nullptr;  // prepared like the others, never drawn
    LightDesc lightDesc{};
    Light* light = nullptr;
    Streak streaks[streakCount];

private:
    // The streaks fall.
    void advanceFrame(TorusStackState& state) const override;
    void prepareFrame(const TorusStackState& state) const override;
    // This draw's flicker: its random numbers drawn; one time in ten the
    // flicker then moves on to another held image and stretch.
    void advanceDraw(TorusStackState& state) const override;
    void render(const TorusStackState& state) const override;

    void drawRiders() const;
    void drawFlicker(const TorusFlicker& flicker, int width, int height) const;
    void drawStreaks(const TorusStackState& state) const;
};
