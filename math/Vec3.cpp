// Vector helpers: normalising in place.
#include "math/Vec3.h"

#include <cmath>

void normalize(Vec3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Only an exact zero length is caught; any nonzero length, however small, is divided by.
    if (length == 0) {
        v = Vec3{};
        return;
    }
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

float normalizeLength(Vec3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Zero components stay as they were, and the 0 result lets callers detect it.
    if (length == 0) return 0;
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return length;
}
