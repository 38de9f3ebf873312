// The show, stepped and drawn off-screen, handing every frame it is asked for
// to the caller: the capture program's one view of the show.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <vector>

#include "clock/SteppedClock.h"
#include "demo/Demo.h"

class CaptureDemo : public Demo {
public:
    using Demo::Demo;

    // Whether frame `index` is wanted; wanted frames are read back and passed
    // on, with the demo time they show. A false answer from FrameOut stops the
    // run as failed.
    using FrameWanted = std::function<bool(int index)>;
    using FrameOut =
        std::function<bool(int index, double time, const std::vector<uint32_t>& pixels)>;
    // Receives each frame's new music.
    using AudioOut = SteppedClock::AudioOut;

    // The configured start, from "demo.xml".
    double configuredStart() const { return demoTime(); }
    // Starts the show at another demo time instead (before capture).
    void startAt(double seconds) { captureStart = seconds; }

    // Plays `frames` frames on a stepped clock at `fps` (then one step more,
    // so the music is delivered up to the end of the last frame), into an
    // off-screen frame of run's size. They are the frames the whole show
    // stepped at `fps` from 0 s has from the one nearest the start on, with
    // their music: frame k shows the reference run's frame k, and the music
    // handed on is the whole show's from sample k / fps × the mix rate. `stop`
    // is polled every frame.
    void capture(int fps, int frames, FrameWanted wanted, FrameOut out, AudioOut audio,
                 const volatile std::sig_atomic_t* stop);

    void onUpdate(float dtSeconds) override;
    // Keys do nothing: a capture cannot be paused.
    void onAction(int) override {}

    // The name of the scene drawn in the last frame.
    const char* sceneName() const;

    int framesDone() const { return done; }
    bool completed() const { return done == total && !failedFrame; }
    bool stoppedBySignal() const;
    bool frameFailed() const { return failedFrame; }

private:
    double captureStart = -1;  // below 0: the configured start
    int total = 0;
    int done = 0;  // frames handed on or passed over
    FrameWanted wanted;
    FrameOut out;
    const volatile std::sig_atomic_t* stop = nullptr;
    bool interrupted = false;
    bool failedFrame = false;
};
