// A three-component float vector.
#pragma once

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Scales v to unit length; a zero vector becomes (0, 0, 0).
void normalize(Vec3& v);
// Scales v to unit length and returns its former length; a zero vector is left
// unchanged and 0 is returned.
float normalizeLength(Vec3& v);
