// The second scene: a stack of spinning tori, pairs of riders following a
// looping random path, falling streaks of light, a flickering full-screen
// film overlay and two timed image flashes.
#pragma once

#include "effects/Effect.h"
#include "effects/Streak.h"
#include "engine/Light.h"

class Curve;
class Mesh;
class Texture;

class TorusStackEffect final : public Effect {
public:
    static constexpr int riderPasses = 6;
    static constexpr int streakCount = 256;

    TorusStackEffect() = default;
    ~TorusStackEffect();
    TorusStackEffect(const TorusStackEffect&) = delete;
    TorusStackEffect& operator=(const TorusStackEffect&) = delete;

    void init(Engine* engine) override;
    void update() override;
    void draw() override;
    void skipFrame(int draws) override;
    void restart() override;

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
    int flickerIndex = 0;
    float flickerVBottom = 0;
    float flickerVTop = 1.0f;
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
    // What one draw of the film flicker shows: the held image and a fresh
    // random one over a stretch of their height.
    struct Flicker {
        int held;
        int fresh;
        float vBottom;
        float vTop;
    };
    // Draws this draw's random numbers; one time in ten the flicker then
    // moves on to another held image and stretch.
    Flicker nextFlicker();
    void fall();
    void drawRiders();
    void drawFlicker(int width, int height);
    void drawStreaks();
};
