// Attack-decay-sustain-release envelope in closed form: the level depends only
// on the time since note-on and the time the note is held, so a note can be
// rendered from any sample without stepping through the ones before it.
#pragma once

namespace music {

class Envelope {
public:
    // attack: seconds of the linear rise; decay and release: exponential time
    // constants in seconds; sustain: level held after the decay, 0 to 1.
    Envelope(float attack = 0.005f, float decay = 0.2f, float sustain = 1.0f, float release = 0.1f);

    // Level (0 to 1) at t seconds after note-on of a note held for gate seconds.
    float level(float t, float gate) const;
    // Seconds after note-on beyond which the level stays under -50 dB.
    float length(float gate) const;

private:
    float held(float t) const;

    float attack;
    float decay;
    float sustain;
    float release;
};

}  // namespace music
