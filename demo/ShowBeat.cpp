/*
 * Sums a frame's bands, then folds that sum into the energy, keeping fifteen sixteenths of the
 * old.
 */
#include "demo/ShowBeat.h"

float ShowBeat::update(const float* bands, int count, float dt) {
    float sum = 0;
    for (int i = 0; i < count; ++i) sum += bands[i];
    fold(sum, dt);
    return sum;
}

void ShowBeat::fold(float sum, float dt) {
    energy = (2 * sum * sum * dt + 15 * energy) * 0.0625f;
    beat = energy * energy * 0.25f;
}
