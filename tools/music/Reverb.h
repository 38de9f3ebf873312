// A plate-like stereo reverb: parallel damped feedback combs per channel (with
// slightly different lengths left and right for width) into series allpasses.
// It runs once over a whole send bus and adds its wet signal to an output bus.
#pragma once

#include "tools/music/StereoBuffer.h"

namespace music {

class Reverb {
public:
    // decay: comb feedback (0.7 short room to 0.9 long hall); damping: 0 bright
    // to 1 dark; preDelay in seconds.
    Reverb(float decay, float damping, float preDelay);

    void process(const StereoBuffer& send, StereoBuffer& out, float wet) const;

private:
    float decay;
    float damping;
    float preDelay;
};

}  // namespace music
