// ReferenceRun: frames counted as the stepped run counts them, checkpoints
// kept once a second, and the frames between passed unseen.
#include "demo/ReferenceRun.h"

#include <algorithm>

#include "demo/BeatTable.h"
#include "demo/LookTracks.h"
#include "demo/Show.h"
#include "demo/Timeline.h"

ReferenceRun::ReferenceRun(Show& show) : show(show) {}

void ReferenceRun::setRate(int rate) {
    framesPerSecond = rate > 0 ? rate : timeline::beatFrameRate;
    step = 1.0f / static_cast<float>(framesPerSecond);
}

float ReferenceRun::frameTime(int64_t frame) const {
    // The sum drifts from frame / rate (by about a millisecond at 75 s), and
    // the run's times are the sum.
    float sum = 0;
    for (int64_t k = 1; k <= frame; ++k) sum += step;
    return sum;
}

int64_t ReferenceRun::frameAt(double seconds) const {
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

int64_t ReferenceRun::lastFrame() const { return frameAt(timeline::showEnd); }

void ReferenceRun::begin(ShowState start) {
    start.moment.time = 0;
    start.moment.dt = 0;
    start.moment.beat = ShowBeat();
    start.moment.captured = false;
    checkpoints.assign(1, start);
    captureFrame = -1;
    ownBackdrop = false;
}

ShowBeat ReferenceRun::beatAfter(int64_t frame) const {
    return beats ? beats->beatAfter(frame) : ShowBeat();
}

float ReferenceRun::sumAt(int64_t frame) const { return beats ? beats->sumAt(frame) : 0.0f; }

void ReferenceRun::enterFrame(int64_t frame) {
    ShowMoment& now = show.now;
    now.dt = frame == 0 ? 0.0f : step;
    now.time += now.dt;
    now.beat = beatAfter(frame);
}

void ReferenceRun::passFrame(int64_t frame, const LookTracks& looks) {
    enterFrame(frame);
    const bool drawCapture =
        !ownBackdrop && show.now.time > timeline::captureTime && !show.now.captured;
    // The look of the frame's own time: the tracks move it, not the run.
    const Look look = looks.at(show.now.time);
    const bool captured = drawCapture ? show.drawFrame(look) : show.passFrame(look);
    if (!captured) return;
    captureFrame = frame;
    if (drawCapture) ownBackdrop = true;
}

void ReferenceRun::extendTo(int64_t frame, const LookTracks& looks) {
    const size_t wanted = static_cast<size_t>(frame / framesPerSecond) + 1;
    if (checkpoints.size() >= wanted) return;
    show.restore(checkpoints.back());
    int64_t next = static_cast<int64_t>(checkpoints.size() - 1) * framesPerSecond;
    while (checkpoints.size() < wanted) {
        for (int k = 0; k < framesPerSecond; ++k) passFrame(next++, looks);
        checkpoints.push_back(show.save());
    }
}

void ReferenceRun::passTo(int64_t frame, const LookTracks& looks) {
    const int64_t from = frame / framesPerSecond;
    show.restore(checkpoints[static_cast<size_t>(from)]);
    for (int64_t k = from * framesPerSecond; k < frame; ++k) passFrame(k, looks);
}

void ReferenceRun::keepCheckpointsTo(int64_t frame, const LookTracks& looks) {
    frame = std::clamp<int64_t>(frame, 0, lastFrame());
    if (checkpoints.empty()) begin(show.save());
    extendTo(frame, looks);
    passTo(frame, looks);
}

void ReferenceRun::reach(int64_t frame, const LookTracks& looks) {
    frame = std::clamp<int64_t>(frame, 0, lastFrame());
    if (checkpoints.empty()) begin(show.save());
    extendTo(frame, looks);
    // A frame after the capture shows the run's capture as its backdrop:
    // draw it again where the show's own capture replaced it.
    if (!ownBackdrop && captureFrame >= 0 && frame > captureFrame) passTo(captureFrame + 1, looks);
    passTo(frame, looks);
}

size_t ReferenceRun::checkpointBytes() const {
    size_t total = 0;
    for (const ShowState& state : checkpoints) total += state.bytes();
    return total;
}
