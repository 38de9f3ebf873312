/*
 * Builds oscillators and converts MIDI notes to Hz.
 */
#include "tools/music/Oscillator.h"

#include <cmath>

namespace music {

Oscillator::Oscillator(Waveform waveform, double phase) : waveform(waveform), currentPhase(phase) {}

// Note 81 gives 440 * 2 = 880 Hz.
double noteFrequency(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

}  // namespace music
