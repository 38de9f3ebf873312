// The show's state and its step. A frame moves the moment (time, beat), takes
// the timeline's scene and camera, and then either draws the frame through
// the cast (starting from the device the engine kept, with the settings the
// frames before handed on) or passes it unseen, moving exactly the same
// state. save and restore take and put back the whole state as one value.
#pragma once

#include "demo/Look.h"
#include "demo/ShowCast.h"
#include "demo/ShowState.h"

class Engine;
class Texture;

class Show {
public:
    explicit Show(Engine& engine);
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    // The show's own numbers now; the effects' states are the cast's.
    ShowMoment now;

    ShowCast& cast() { return castOfEffects; }
    const ShowCast& cast() const { return castOfEffects; }
    // The 512 x 512 texture the capture frame is drawn into and the backdrop
    // is drawn from; made by createCaptureTexture, owned by the engine.
    Texture* captureTexture() const { return capture; }
    void createCaptureTexture();

    // Time moves on by dt; nothing moves while paused, and dt keeps the last
    // unpaused frame's step.
    void advance(float dtSeconds, bool paused);
    // Folds one frame of spectrum bands into the beat.
    void updateBeat(const float* bands, int count);
    bool ended() const;
    // The timeline for the frame at the current time: the scene and camera it
    // assigns, or on the first frame after the capture time the capture
    // itself. True for the capture frame.
    bool stepTimeline();
    // How far the backdrop has slid down the window, in pixels.
    float backdropOffset() const;
    // What the frame draws now: the moment, scene, camera mode and beat,
    // the backdrop (unless this is the capture frame, which is drawn square
    // into the capture texture), the image flashes and the look.
    ShowCast::Shot shot(bool captureFrame, const Look& look) const;

    // One frame drawn at the current moment: the device as a frame starts,
    // the timeline, the cast's frame, and on the capture frame the capture
    // shown over the window. True for the capture frame.
    bool drawFrame(const Look& look);
    // The same frame passed unseen: the same state moves, nothing is drawn.
    // True for the capture frame.
    bool passFrame(const Look& look);

    ShowState save() const;
    void restore(const ShowState& state);

private:
    Engine& engine;
    ShowCast castOfEffects;
    Texture* capture = nullptr;
};
