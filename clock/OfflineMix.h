// The music of an offline sound system, mixed forward on demand: up to a
// position in seconds, in blocks of at most 4096 stereo frames, each handed
// on or dropped. The position counts whole frames at the mix rate.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class SoundSystem;

class OfflineMix {
public:
    // Receives each block: interleaved 16-bit stereo at ShowClock::mixRate.
    using AudioOut = std::function<void(const int16_t* samples, int frames)>;

    // Mixes `system` (an offline one; see createOfflineSoundSystem) from now on.
    void attach(SoundSystem* system) { this->system = system; }
    // Mixes on to `seconds`, rounded to the nearest frame, handing every
    // block to `out` when it is given; nothing when already there.
    void mixUpTo(double seconds, const AudioOut& out);

    // The music has been moved to `seconds`: the mix goes on from there.
    void moveTo(double seconds);

    int64_t framesMixed() const { return mixedFrames; }

private:
    SoundSystem* system = nullptr;
    std::vector<int16_t> block;
    int64_t mixedFrames = 0;
};
