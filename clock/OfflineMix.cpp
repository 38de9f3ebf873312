/*
 * Keeps a count of mixed frames: moveTo sets it after a seek, and mixUpTo renders until that count
 * reaches the target.
 */
#include "clock/OfflineMix.h"

#include <algorithm>
#include <cmath>

#include "clock/ShowClock.h"
#include "sound/SoundSystem.h"

void OfflineMix::moveTo(double seconds) {
    mixedFrames = std::llround(seconds * ShowClock::mixRate);
}

void OfflineMix::mixUpTo(double seconds, const AudioOut& out) {
    const int64_t target = std::llround(seconds * ShowClock::mixRate);
    while (mixedFrames < target) {
        const int frames = static_cast<int>(std::min<int64_t>(target - mixedFrames, 4096));
        block.resize(2 * static_cast<size_t>(frames));
        system->render(block.data(), frames);
        // The block is rendered even without out, so the mix stays in step.
        if (out) out(block.data(), frames);
        mixedFrames += frames;
    }
}
