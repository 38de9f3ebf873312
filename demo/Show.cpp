// Show: one frame of the timeline, drawn or passed, over the moment and the cast.
#include "demo/Show.h"

#include "demo/Timeline.h"
#include "engine/Engine.h"
#include "engine/Texture.h"

Show::Show(Engine& engine) : engine(engine) {}

void Show::createCaptureTexture() { capture = engine.createTexture(true, nullptr, 512, 512); }

void Show::advance(float dtSeconds, bool paused) {
    if (paused) return;
    now.dt = dtSeconds;
    now.time += dtSeconds;
}

void Show::updateBeat(const float* bands, int count) { now.beat.update(bands, count, now.dt); }

bool Show::ended() const { return now.time > timeline::showEnd; }

// The capture check comes first, so the capture frame never reads a timeline row: scene and camera
// keep the previous frame's values. Setting captured makes the capture happen once only.
bool Show::stepTimeline() {
    if (now.time > timeline::captureTime && !now.captured) {
        now.captured = true;
        return true;
    }
    const timeline::Row row = timeline::at(now.time);
    if (row.assigns) {
        now.scene = row.scene;
        now.cameraMode = row.cameraMode;
    }
    return false;
}

float Show::backdropOffset() const {
    // The slide is the window height times the seconds since slideStart: at a height of 600, half
    // a second in, the backdrop is 300 pixels down.
    return now.time > timeline::slideStart
               ? static_cast<float>(engine.getHeight()) * (now.time - timeline::slideStart)
               : 0.0f;
}

ShowCast::Shot Show::shot(bool captureFrame, const Look& look) const {
    ShowCast::Shot shot;
    shot.time = now.time;
    shot.dt = now.dt;
    shot.scene = now.scene;
    shot.cameraMode = now.cameraMode;
    shot.beat = now.beat.beat;
    shot.square = captureFrame;
    // There is a backdrop only once captured, and not on the capture frame itself, which draws the
    // picture the backdrop is made from.
    if (now.captured && !captureFrame) {
        shot.backdrop = capture;
        shot.backdropOffset = backdropOffset();
    }
    shot.flashes = true;
    shot.look = look;
    return shot;
}

bool Show::drawFrame(const Look& look) {
    // The frame state is reset before stepTimeline, so on the capture frame only the cast's
    // drawing goes into the capture texture.
    castOfEffects.startFrame(engine);
    engine.setRenderTarget(nullptr);
    ShowCast::resetFrameState(engine);
    const bool captureFrame = stepTimeline();
    if (captureFrame) engine.setRenderTarget(capture);
    castOfEffects.drawFrame(engine, now.camera, shot(captureFrame, look));
    if (!captureFrame) return false;
    // Switching the target away copies the picture into the capture texture.
    engine.setRenderTarget(nullptr);
    // The capture texture is stretched over the whole window so the capture frame is still seen on
    // screen.
    if (capture) capture->drawRect(0, 0, engine.getWidth(), engine.getHeight(), 0, 0, 1, 1);
    return true;
}

bool Show::passFrame(const Look& look) {
    // This is the same stepTimeline and the same shot as drawFrame, without engine calls, so a
    // passed frame moves the state exactly as a drawn one would.
    const bool captureFrame = stepTimeline();
    castOfEffects.passFrame(now.camera, shot(captureFrame, look));
    return captureFrame;
}

ShowState Show::save() const {
    ShowState state;
    state.moment = now;
    state.cast = castOfEffects.saveState();
    // The random generator is saved with the state, so a restore also rewinds the numbers the
    // effects draw next.
    state.random.save();
    return state;
}

void Show::restore(const ShowState& state) {
    now = state.moment;
    castOfEffects.restoreState(state.cast);
    state.random.restore();
}
