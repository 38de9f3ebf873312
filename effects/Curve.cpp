// Key-frame curve: a sorted doubly linked list of (value, time) keys evaluated
// by linear or cubic Hermite interpolation, clamped to the end values.
#include "effects/Curve.h"

#include <cmath>

#include "engine/EngineConstants.h"

Curve::Curve(int mode) : mode(mode) {}

Curve::~Curve() {
    Key* key = first;
    while (key) {
        Key* next = key->next;
        delete key;
        key = next;
    }
}

int Curve::keyCount() const {
    int count = 0;
    for (const Key* key = first; key; key = key->next) ++count;
    return count;
}

void Curve::addKey(float value, float time) {
    Key* after = first;  // the first key at or after `time`
    while (after && after->time < time) after = after->next;

    Key* key = new Key{value, time, nullptr, nullptr};
    if (after && after->time == time) {
        // Same time: the new node takes the old one's place.
        key->prev = after->prev;
        key->next = after->next;
        (key->prev ? key->prev->next : first) = key;
        (key->next ? key->next->prev : last) = key;
        delete after;
        return;
    }
    key->next = after;
    key->prev = after ? after->prev : last;
    (key->prev ? key->prev->next : first) = key;
    (key->next ? key->next->prev : last) = key;
}

float Curve::evaluate(float t) const {
    if (!first) return 0;
    if (std::isnan(t)) return first->value;
    if (t < first->time) return first->value;
    if (t > last->time) return last->value;

    const Key* a = first;
    while (a->next && a->next->time < t) a = a->next;
    const Key* b = a->next;
    if (t == a->time) return a->value;
    if (!b) return a->value;  // a single key holds its value everywhere
    if (t == b->time) return b->value;

    const float span = b->time - a->time;
    if (!(span > 0)) return a->value;  // keys closer than float resolution
    const float s = (t - a->time) / span;
    const float d = b->value - a->value;

    if (mode == CurveMode::linear) return a->value + s * d;
    if (mode != CurveMode::cubic) return 0;

    // Tangents scaled by the neighbouring segments (a Catmull-Rom style cubic);
    // the denominators span at least this segment, so they are never zero.
    float ma = d;
    if (a->prev) ma = span / (b->time - a->prev->time) * ((a->value - a->prev->value) + d);
    float mb = d;
    if (b->next) mb = span / (b->next->time - a->time) * ((b->next->value - b->value) + d);

    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h = 3 * s2 - 2 * s3;
    return a->value * (1 - h) + b->value * h + ma * (s3 - 2 * s2 + s) + mb * (s3 - s2);
}
