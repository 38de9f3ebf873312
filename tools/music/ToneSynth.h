// A subtractive synthesiser voice: unison oscillators, a sub oscillator and
// noise into a resonant filter with its own envelope, then an amplitude
// envelope. One patch describes a sound (bass, pad, lead, pluck, stab).
#pragma once

#include <cstdint>

#include "tools/music/Envelope.h"
#include "tools/music/Filter.h"
#include "tools/Random.h"
#include "tools/music/Oscillator.h"
#include "tools/music/StereoBuffer.h"

namespace music {

struct Patch {
    Waveform waveform = Waveform::Saw;
    int voices = 1;         // unison oscillators
    float detune = 0.0f;    // spread of the unison in cents, outermost pair
    float width = 0.0f;     // stereo spread of the unison, 0 to 1
    float subLevel = 0.0f;  // sine one octave down
    float noiseLevel = 0.0f;
    Envelope amp;
    Envelope filterEnvelope;
    float cutoff = 2000.0f;  // Hz with the filter envelope at 0
    float envelopeOctaves = 0.0f;
    float keyTracking = 0.0f;  // 1: cutoff moves with the pitch, relative to middle C
    float resonance = 0.7f;
    FilterMode filterMode = FilterMode::LowPass;
    float vibratoDepth = 0.0f;   // semitones
    float vibratoRate = 5.0f;    // Hz
    float vibratoDelay = 0.3f;   // seconds before the vibrato fades in
    float wobbleOctaves = 0.0f;  // slow cutoff movement
    float wobbleRate = 0.2f;     // Hz
    float drive = 0.0f;          // soft saturation after the filter
    float gain = 1.0f;
};

// A note to play: start and held time in seconds, MIDI pitch (fractional
// allowed), velocity 0 to 1, pan -1 to 1, and a cutoff multiplier for sweeps
// that the arrangement automates from note to note.
struct Note {
    double time = 0.0;
    float gate = 0.1f;
    float pitch = 60.0f;
    float velocity = 1.0f;
    float pan = 0.0f;
    float brightness = 1.0f;
};

// Where a voice sounds: a dry bus plus optional reverb and echo sends.
struct Routing {
    StereoBuffer* dry = nullptr;
    StereoBuffer* reverb = nullptr;
    float reverbLevel = 0.0f;
    StereoBuffer* echo = nullptr;
    float echoLevel = 0.0f;
};

class ToneSynth {
public:
    explicit ToneSynth(uint64_t seed);

    void play(const Patch& patch, const Note& note, const Routing& routing);

private:
    Random random;
};

}  // namespace music
