// The show's beat, traced without a window or an audio device: the music is
// mixed offline frame by frame on the stepped clock a stepped show runs on,
// and each frame's spectrum goes through the show's own beat recurrence. Runs
// as fast as the machine allows and gives the same numbers on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clock/SteppedClock.h"
#include "demo/ShowBeat.h"

class Music;
class SoundSystem;

struct BeatTraceFrame {
    float time;  // the music's time at the end of the frame: frames / fps
    float sum;   // sum of the 64 sampled bands
    float energy;
    float beat;
};

class BeatTrace {
public:
    static constexpr int bandCount = ShowBeat::bandCount;  // the bands the show samples

    // Starts the offline sound system; frames last 1 / framesPerSecond
    // seconds, framesPerSecond > 0. One trace at a time: the sound layer is
    // shared by the whole process.
    explicit BeatTrace(int framesPerSecond);
    ~BeatTrace();
    BeatTrace(const BeatTrace&) = delete;
    BeatTrace& operator=(const BeatTrace&) = delete;

    // Loads and starts the music from its bytes; false when they are neither
    // MPEG audio nor a module. Call once, before the first frame.
    bool play(const std::vector<uint8_t>& bytes, const std::string& name);

    // Advances one frame: mixes the music up to the frame's time, reads the
    // spectrum and folds it into the beat, as the show's frame does.
    BeatTraceFrame next();

    // The bands the last frame read, each at most 1.
    const float* bands() const { return spectrum.data(); }

private:
    SteppedClock clock;
    SoundSystem* system;
    Music* music = nullptr;
    ShowBeat showBeat;
    std::vector<float> spectrum;
    float time = 0;
};
