// The show at any moment: the reference run's frames counted and passed
// unseen, the frame a jump lands on held for the next onUpdate, and the music
// and the beat kept with them.
#include <algorithm>

#include "demo/Demo.h"
#include "demo/Timeline.h"
#include "engine/Texture.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

int Demo::referenceRate() const {
    const int stepped = clock ? clock->framesPerSecond() : 0;
    return stepped > 0 ? stepped : timeline::beatFrameRate;
}

float Demo::frameTime(int64_t frame) const {
    // The sum drifts from frame / rate (by about a millisecond at 75 s), and
    // the reference run's times are the sum.
    const float step = 1.0f / static_cast<float>(referenceRate());
    float sum = 0;
    for (int64_t k = 1; k <= frame; ++k) sum += step;
    return sum;
}

int64_t Demo::frameAt(double seconds) const {
    const float step = 1.0f / static_cast<float>(referenceRate());
    // Past the end no frame is drawn; there is nothing to count.
    const double until = std::min(seconds, static_cast<double>(timeline::showEnd) + 1.0);
    float sum = 0;
    int64_t frame = 0;
    while (static_cast<double>(sum + step) <= until) {
        sum += step;
        ++frame;
    }
    return frame;
}

int64_t Demo::lastFrame() const { return frameAt(timeline::showEnd); }

namespace {

// Which stretch of the show a frame at time t belongs to: its scene, whether
// the backdrop is up, whether it slides. Frames of one stretch leave the
// device as they find it; the first of a stretch may not.
int stretchAt(float t, int configuredScene) {
    const timeline::Row row = timeline::at(t);
    const int scene = row.assigns ? row.scene : configuredScene;
    return scene * 4 + (t > timeline::captureTime ? 2 : 0) + (t > timeline::slideStart ? 1 : 0);
}

}  // namespace

void Demo::restoreFrame(int64_t frame, bool device) {
    time = 0;
    dt = 0;
    showBeat = ShowBeat();
    scene = startScene;
    cameraMode = startCameraMode;
    camera = startCamera;
    captured = false;
    capturing = false;
    cast.restart();
    startRandom.restore();
    if (device) {
        // The kept state below any other is the one the first frame found;
        // the engine's frame starts with the window as target and stage 0.
        restoreDeviceState();
        setRenderTarget(nullptr);
        setTextureStage(0);
    }

    // Frame k of onUpdate with the reference run's step and beat.
    const float step = 1.0f / static_cast<float>(referenceRate());
    for (int64_t k = 0; k < frame; ++k) {
        dt = k == 0 ? 0.0f : step;
        time += dt;
        showBeat = beatTable ? beatTable->beatAfter(k) : ShowBeat();
        const bool captureFrame = time > timeline::captureTime && !captured;
        const bool draw =
            device && (captureFrame || k + 1 == frame ||
                       stretchAt(time, startScene) != stretchAt(time + step, startScene));
        if (draw) {
            setRenderTarget(nullptr);
            setTextureStage(0);
            if (drawShowFrame()) referenceBackdrop = true;
        } else if (captureFrame) {
            // The backdrop holds the picture; only what drawing it moves moves.
            captured = capturing = true;
            cast.skipFrame(camera, shot());
            capturing = false;
        } else {
            stepTimeline();
            cast.skipFrame(camera, shot());
        }
    }
}

void Demo::holdFrame(int64_t frame) {
    Held next;
    next.frame = frame;
    next.dt = frame == 0 ? 0.0f : 1.0f / static_cast<float>(referenceRate());
    next.beat = beatTable ? beatTable->beatAfter(frame) : ShowBeat();
    held = next;
}

void Demo::reachFrame(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, lastFrame());
    if (frozenDeviceKept) {
        releaseDeviceState();
        frozenDeviceKept = false;
    }
    restoreFrame(frame, true);
    // Held still there, every frame starts from the device as it is now.
    if (frozen) {
        keepDeviceState();
        frozenDeviceKept = true;
    }
    holdFrame(frame);
    clock->jump(music, frame, referenceRate());
    // Music that had played to its end plays again, unpaused.
    followPause(true);
}

void Demo::readBeat(float frameDt) {
    // Paused music is silent.
    if (paused) {
        showBeat.fold(0, frameDt);
        return;
    }
    // A stepped run reads the reference run's beat, frame by frame: the same
    // numbers as its own offline mix, and right after a jump too, where the
    // mix's latest samples still reach back before it.
    const int64_t frame = clock->frameReached();
    if (frame >= 0 && beatTable) {
        showBeat.fold(beatTable->sumAt(frame), frameDt);
        return;
    }
    soundSystem->getSpectrum(spectrum, ShowBeat::bandCount);
    updateBeat(spectrum, ShowBeat::bandCount);
}

void Demo::followPause(bool always) {
    const bool pause = paused || frozen;
    if (!music || (pause == musicPaused && !always)) return;
    music->setPaused(pause);
    musicPaused = pause;
}
