/*
 * Converts bar and sixteenth positions into seconds on a fixed-tempo grid from a start time, and
 * moves times forward onto its sixteenth lines.
 */
#include "tools/music/BeatGrid.h"

#include <cmath>

namespace music {

BeatGrid::BeatGrid(double start, double beatSeconds) : origin(start), beatLength(beatSeconds) {}

double BeatGrid::at(double bar, double sixteenth) const {
    return origin + (bar * 4.0 + sixteenth * 0.25) * beatLength;
}

double BeatGrid::snap(double t, double lead) const {
    const double step = beatLength * 0.25;
    // The 1e-9 keeps a time already on a line from rounding up a whole step.
    return origin + std::ceil((t - lead - origin) / step - 1e-9) * step;
}

}  // namespace music
