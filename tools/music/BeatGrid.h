// Musical time of one section: bar lines from a start time at a fixed tempo.
// Each section of the piece has its own grid, so its first bar can sit exactly
// on the moment the picture changes.
#pragma once

namespace music {

class BeatGrid {
public:
    BeatGrid(double start, double beatSeconds);

    double start() const { return origin; }
    double beat() const { return beatLength; }
    double bar() const { return 4.0 * beatLength; }
    // Seconds of a position given as bar (0 at start, may be negative) plus
    // sixteenth notes into that bar.
    double at(double bar, double sixteenth = 0.0) const;
    // The first sixteenth-note line at or after t - lead: cues that must match
    // a picture change land on the beat, never more than lead seconds early.
    double snap(double t, double lead) const;

private:
    double origin;
    double beatLength;
};

}  // namespace music
