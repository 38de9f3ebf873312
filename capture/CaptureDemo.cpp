// Each engine frame runs the show's own update, then reads the finished
// picture back before the engine swaps.
#include "capture/CaptureDemo.h"

#include <memory>
#include <utility>

#include "clock/FrameTime.h"
#include "demo/ShowCast.h"
#include "resources/StopSignals.h"

void CaptureDemo::capture(int fps, int frames, FrameWanted wanted, FrameOut out, AudioOut audio,
                          const volatile std::sig_atomic_t* stop) {
    total = frames;
    done = 0;
    this->wanted = std::move(wanted);
    this->out = std::move(out);
    this->stop = stop;
    interrupted = false;
    failedFrame = false;
    setOffscreen(true);
    setClock(std::make_unique<SteppedClock>(fps, std::move(audio)));
    const double start = captureStart >= 0 ? captureStart : configuredStart();
    if (start >= 0) startAtFrame(frametime::nearest(start, fps));
}

void CaptureDemo::onUpdate(float dtSeconds) {
    if ((stop && *stop) || StopSignals::requested()) {
        interrupted = true;
        quit();
        return;
    }
    Demo::onUpdate(dtSeconds);
    if (done == total) {
        // The extra step: its music closes the last frame.
        quit();
        return;
    }
    if (quitRequested) return;  // the show ended before the range did
    if (!wanted || wanted(done)) {
        const std::vector<uint32_t> pixels = readPixels(0, 0, getWindowWidth(), getWindowHeight());
        if (out && !out(done, demoTime(), pixels)) {
            failedFrame = true;
            quit();
            return;
        }
    }
    ++done;
}

// A stop signal during loading ends the run before any frame reaches
// onUpdate.
bool CaptureDemo::stoppedBySignal() const { return interrupted || StopSignals::requested(); }

const char* CaptureDemo::sceneName() const { return ShowCast::sceneName(show().now.scene); }
