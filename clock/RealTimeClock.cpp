// RealTimeClock: the wall clock's steps, pulled towards the music heard.
#include "clock/RealTimeClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "sound/Music.h"
#include "sound/SoundSystem.h"

RealTimeClock::RealTimeClock(WallClock wall) : wall(std::move(wall)) {
    // A null wall clock falls back to steady_clock seconds since its epoch.
    if (!this->wall)
        this->wall = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

SoundSystem* RealTimeClock::createSoundSystem() { return ::createSoundSystem(mixRate, true); }

void RealTimeClock::start(SoundSystem* system, double startTime) {
    this->system = system;
    shown = startTime;
    wallAt = wall();
}

void RealTimeClock::jump(Music* music, int64_t frame, int framesPerSecond) {
    // A non-positive rate changes nothing.
    if (framesPerSecond <= 0) return;
    const double seconds = static_cast<double>(frame) / framesPerSecond;
    if (music) music->setTime(seconds);
    shown = seconds;
    // Resetting wallAt here keeps the time spent jumping out of the next frame's step.
    wallAt = wall();
}

double RealTimeClock::nextFrame(Music* music, bool paused) {
    const double now = wall();
    const double elapsed = now - wallAt;
    // wallAt advances even while paused, so resuming does not add the paused span.
    wallAt = now;
    followed = false;
    if (paused) return shown;

    double time = shown + elapsed;
    double heard = 0;
    if (music && system && system->heardTime(music, heard)) {
        followed = true;
        const double error = heard - time;
        // Example: an error of 1/60 s gives a pull of 0.5, closing half the gap; 1/600 s would
        // give 0.05, raised to 0.1; 2/60 s or more closes it fully.
        const double pull = std::clamp(std::fabs(error) / catchUpError, leastPull, 1.0);
        time += pull * error;
    }
    // Waiting for the music, the picture stands; it never runs backwards.
    shown = std::max(shown, time);
    return shown;
}
