/*
 * Turns the actions held in each frame into presses: endFrame reports only those held this frame
 * but not the last, so a key held down acts once.
 */
#include "demo/KeyPresses.h"

void KeyPresses::held(int action) {
    if (action >= 0 && action < actionCount) now.set(static_cast<size_t>(action));
}

std::vector<int> KeyPresses::endFrame() {
    std::vector<int> pressed;
    const std::bitset<actionCount> down = now & ~before;
    for (int action = 0; action < actionCount; ++action)
        if (down.test(static_cast<size_t>(action))) pressed.push_back(action);
    // This frame's set becomes the one the next frame's presses and wasHeld compare against.
    before = now;
    now.reset();
    return pressed;
}

bool KeyPresses::wasHeld(int action) const {
    return action >= 0 && action < actionCount && before.test(static_cast<size_t>(action));
}
