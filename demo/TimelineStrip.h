// Development mode's timeline strip (T shows and hides it): a bar along the
// bottom of the picture standing for the whole show, or the loop's stretch
// while it loops. It shows the scenes in their colours with the switches and
// cues as lines, the loop's in and out, the beat over time, a lane for each
// look value that has keys with its keys as ticks over a faint curve of its
// value, and the playhead. Column x stands for the moment
// from + (to - from) x / (width - 1), so a click there can go to it.
#pragma once

#include <cstdint>
#include <vector>

class Engine;
class LookTracks;
class ReferenceRun;
class Texture;

class TimelineStrip {
public:
    // What the strip shows besides the show itself: the loop's in and out
    // (frames of the reference run, -1 when not set) and whether it loops.
    struct Loop {
        int64_t in = -1;
        int64_t out = -1;
        bool on = false;
        bool operator==(const Loop& other) const {
            return in == other.in && out == other.out && on == other.on;
        }
    };

    void toggle() { shown = !shown; }
    bool isShown() const { return shown; }
    // The picture's strip must be drawn again (new music, so a new beat).
    void invalidate() { stale = true; }

    // Draws the strip over the picture with its lower edge at `bottom`, and
    // the playhead at `playhead` seconds, leaving the render states and the
    // texture stage as they were. Nothing while hidden.
    void draw(Engine& engine, int bottom, const ReferenceRun& run, const LookTracks& tracks,
              const Loop& loop, double playhead);

    // Whether picture pixel (x, y) lies on the strip as last drawn.
    bool contains(int x, int y) const;
    // The moment column x stands for, x clamped to the strip.
    double momentAt(int x) const;
    // The span shown, in seconds of demo time.
    double from() const { return start; }
    double to() const { return end; }

private:
    void paint(const ReferenceRun& run, const LookTracks& tracks, const Loop& loop);
    int columnOf(double seconds) const;

    bool shown = false;
    bool stale = true;
    Texture* image = nullptr;  // the engine's, as every texture it makes
    Texture* white = nullptr;
    std::vector<uint32_t> pixels;  // the strip, top row first
    int width = 0;
    int height = 0;
    int top = 0;
    double start = 0;
    double end = 0;
    // What the picture was painted from.
    uint64_t tracksVersion = ~uint64_t(0);
    Loop painted;
};
