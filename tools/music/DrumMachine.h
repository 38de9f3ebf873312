// Synthesised drums: every hit is made from oscillators and noise when it is
// played, with small random variations so repeated hits do not sound frozen.
#pragma once

#include <cstdint>

#include "tools/Random.h"
#include "tools/music/StereoBuffer.h"

namespace music {

class DrumMachine {
public:
    explicit DrumMachine(uint64_t seed);

    // Every hit after this call also feeds send, at a level that suits the
    // instrument (none for the kick, more for claps and cymbals).
    void setReverbSend(StereoBuffer* send) { reverb = send; }

    // Each adds one hit starting at time seconds into bus; velocity 0 to 1
    // scales the level, pan runs from -1 (left) to 1 (right).
    void kick(StereoBuffer& bus, double time, float velocity);
    void snare(StereoBuffer& bus, double time, float velocity, float pan = 0.0f);
    void clap(StereoBuffer& bus, double time, float velocity);
    void closedHat(StereoBuffer& bus, double time, float velocity, float pan);
    void openHat(StereoBuffer& bus, double time, float velocity, float pan);
    void shaker(StereoBuffer& bus, double time, float velocity, float pan);
    void crash(StereoBuffer& bus, double time, float velocity);
    // A tom tuned to a MIDI note.
    void tom(StereoBuffer& bus, double time, float velocity, float note, float pan);

private:
    void hat(StereoBuffer& bus, double time, float velocity, float pan, float decay);

    void out(StereoBuffer& bus, long frame, float left, float right, float send) {
        bus.add(frame, left, right);
        if (reverb) reverb->add(frame, left * send, right * send);
    }

    Random random;
    StereoBuffer* reverb = nullptr;
};

}  // namespace music
