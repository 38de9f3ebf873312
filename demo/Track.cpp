// Track: a sorted vector of keys, found by binary search.
#include "demo/Track.h"

#include <algorithm>
#include <cctype>

namespace {

// Orders a key before a row when its row is smaller, so lower_bound lands on the first key at or
// after that row.
bool rowBefore(const TrackKey& key, int row) { return key.row < row; }

}  // namespace

const TrackKey* Track::keyAt(int row) const {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), row, rowBefore);
    return at != sorted.end() && at->row == row ? &*at : nullptr;
}

void Track::setKey(const TrackKey& key) {
    // Inserting at the lower bound keeps the keys sorted with no row twice, which valueAt's search
    // relies on.
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), key.row, rowBefore);
    if (at != sorted.end() && at->row == key.row)
        *at = key;
    else
        sorted.insert(at, key);
}

bool Track::deleteKey(int row) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), row, rowBefore);
    if (at == sorted.end() || at->row != row) return false;
    sorted.erase(at);
    return true;
}

double Track::valueAt(double row) const {
    if (sorted.empty()) return 0;
    // Clamping both ends first means the row lies strictly between the first and last keys, so
    // next is neither begin nor end.
    if (row <= sorted.front().row) return sorted.front().value;
    if (row >= sorted.back().row) return sorted.back().value;
    // The last key at or before the row; the next one is after it.
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), row,
                                       [](double at, const TrackKey& key) { return at < key.row; });
    const TrackKey& from = *(next - 1);
    const TrackKey& to = *next;
    const double a = from.value;
    const double b = to.value;
    // Rows are distinct, so the span is never zero. Keys at row 4 (value 0) and row 8 (value 10),
    // row 6: t = 0.5; linear and smooth give 5, ramp gives 2.5.
    double t = (row - from.row) / double(to.row - from.row);
    switch (from.interpolation) {
    case Interpolation::step: return a;
    case Interpolation::linear: break;
    case Interpolation::smooth: t = t * t * (3 - 2 * t); break;
    case Interpolation::ramp: t = t * t; break;
    }
    return a + (b - a) * t;
}

const char* interpolationName(Interpolation interpolation) {
    switch (interpolation) {
    case Interpolation::step: return "step";
    case Interpolation::linear: return "linear";
    case Interpolation::smooth: return "smooth";
    case Interpolation::ramp: return "ramp";
    }
    // Reached only for a value outside the four named enumerators.
    return "step";
}

bool interpolationNamed(const std::string& name, Interpolation& out) {
    std::string lower = name;
    // Lower-casing lets "Linear" match; the unsigned char cast keeps tolower defined for negative
    // chars.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Interpolation each :
         {Interpolation::step, Interpolation::linear, Interpolation::smooth, Interpolation::ramp}) {
        if (lower == interpolationName(each)) {
            // out is written only on a match and left as it was otherwise.
            out = each;
            return true;
        }
    }
    return false;
}
