/*
 * Computes the state-variable filter's coefficients from cutoff, Q and sample rate; the header's
 * process runs on g, k and a1 to a3, and reset zeroes its two integrator states.
 */
#include "tools/music/Filter.h"

#include <algorithm>
#include <cmath>

#include "math/Pi.h"

namespace music {

Filter::Filter(FilterMode mode) : mode(mode) { set(1000.0, 0.707, 44100.0); }

void Filter::set(double cutoff, double q, double sampleRate) {
    // Keeping the cutoff under half the sample rate keeps tan's argument below π/2, where it would
    // diverge.
    const double hz = std::clamp(cutoff, 10.0, 0.45 * sampleRate);
    g = static_cast<float>(std::tan(pi<double> * hz / sampleRate));
    k = static_cast<float>(1.0 / std::max(q, 0.05));
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Filter::reset() { state1 = state2 = 0.0f; }

}  // namespace music
