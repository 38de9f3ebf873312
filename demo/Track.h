// One value over time as a sync track: keys on whole rows of the music, each
// with a value and how the value goes on from it to the next key (holding
// it, in a straight line, eased in and out, or speeding up). The value at
// any row, also between rows, is a function of the keys alone.
#pragma once

#include <string>
#include <vector>

// How the value runs from one key to the next; the numbers are those the
// tracks file and the sync editor's protocol use.
enum class Interpolation { step = 0, linear = 1, smooth = 2, ramp = 3 };

struct TrackKey {
    int row = 0;
    float value = 0;
    Interpolation interpolation = Interpolation::step;

    bool operator==(const TrackKey& other) const {
        return row == other.row && value == other.value && interpolation == other.interpolation;
    }
};

class Track {
public:
    // The keys in order of their rows, no row twice.
    const std::vector<TrackKey>& keys() const { return sorted; }
    bool empty() const { return sorted.empty(); }
    // The key on `row`, or null.
    const TrackKey* keyAt(int row) const;

    // Puts the key in its place, replacing one on the same row.
    void setKey(const TrackKey& key);
    // Removes the key on `row`; false when there is none.
    bool deleteKey(int row);
    void clear() { sorted.clear(); }

    // The value at `row`: between two keys as the first one's interpolation
    // says (step: its value; linear; smooth: t²(3 - 2t); ramp: t²), the first
    // key's value before it and the last key's after it. 0 for no keys.
    double valueAt(double row) const;

    bool operator==(const Track& other) const { return sorted == other.sorted; }

private:
    std::vector<TrackKey> sorted;
};

// The names the tracks file and the overlay give the interpolations
// ("step", "linear", "smooth", "ramp"), and back; false for any other name.
const char* interpolationName(Interpolation interpolation);
bool interpolationNamed(const std::string& name, Interpolation& out);
