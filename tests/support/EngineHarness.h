// GL test harness: runs test code inside a real engine frame (an SDL window
// with a GL context on the X display, llvmpipe under Xvfb) and reads back the
// frame's pixels before it is presented.
//
// One frame, any engine:
//     TEST(Clear, Red) {
//         ASSERT_TRUE(runInEngine([](Engine& engine) {
//             engine.setClearColor(0xFFFF0000);
//             engine.clear(ClearFlag::colour);
//             EXPECT_EQ(readRgb(0, 0), 0xFF0000u);
//         }));
//     }
// The body runs inside the first onUpdate, after the engine has reset its
// render states, render target and texture stage, and before swapBuffers, so
// readPixel, readPixels and the depth and stencil reads see the buffers the
// body drew into. Tests read the frame buffer only through these.
//
// Several frames: runFrames calls its body once per frame with the frame
// number (from 0) and that frame's dt until the body returns false.
//
// TestEngine (TestEngine.h) is a HarnessEngine that records the drawing slots
// and counts live objects. Your own engine subclass, for what only your test
// needs: derive from HarnessEngine (or TestEngine), override what you need and
// pass it to runEngine:
//     struct Recorder : HarnessEngine {
//         using HarnessEngine::HarnessEngine;
//         std::vector<int> values;
//         void setRenderState(int type, int value) override {
//             values.push_back(value);
//             HarnessEngine::setRenderState(type, value);
//         }
//     };
//     Recorder engine([&](Engine& e) { ... });
//     ASSERT_TRUE(runEngine(engine));
//
// Every run returns false (and the test should fail) when the engine could not
// open its window or the body never ran. Run tests through scripts/with-display
// so that a display exists; SDL_AUDIODRIVER=dummy is set by the test rules.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Engine.h"

struct HarnessOptions {
    int width = 64;
    int height = 64;
    bool extendedFeatures = true;  // the allowExtendedFeatures argument of run
    bool vsync = false;
};

class HarnessEngine : public Engine {
public:
    // body(engine, frame, dt) runs in every frame until it returns false.
    using FrameBody = std::function<bool(Engine&, int frame, float dt)>;

    explicit HarnessEngine(std::function<void(Engine&)> body);
    explicit HarnessEngine(FrameBody body);

    void onUpdate(float dtSeconds) override;

    int framesRun() const { return frames; }

private:
    FrameBody body;
    int frames = 0;
};

// Runs engine.run with the options; true when the window opened and the body ran.
bool runEngine(HarnessEngine& engine, const HarnessOptions& options = {});
// One frame of body on a fresh HarnessEngine.
bool runInEngine(std::function<void(Engine&)> body, const HarnessOptions& options = {});
// body once per frame, until it returns false.
bool runFrames(HarnessEngine::FrameBody body, const HarnessOptions& options = {});

// The back buffer's pixel at (x, y), origin at the top-left of the window, as
// 0xAARRGGBB. The window has no alpha channel, so use readRgb to compare colours.
uint32_t readPixel(int x, int y);
// readPixel without the alpha byte: 0x00RRGGBB.
uint32_t readRgb(int x, int y);
// A width x height block whose top-left corner is (x, y), top row first.
std::vector<uint32_t> readPixels(int x, int y, int width, int height);
// Depth values of the block, top row first, from 0 (near) to 1 (far).
std::vector<float> readDepths(int x, int y, int width, int height);
float readDepth(int x, int y);
// The stencil value at (x, y).
int readStencil(int x, int y);
// Largest difference of one of the three colour channels of two words.
int channelDistance(uint32_t a, uint32_t b);
