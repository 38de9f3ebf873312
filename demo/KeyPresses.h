// Keys that act once when pressed. The engine hands the show every key held,
// in every frame it is held; this remembers the frame before, so a key counts
// as pressed only in the first frame it is held and again only after it has
// been let go.
#pragma once

#include <bitset>
#include <vector>

class KeyPresses {
public:
    static constexpr int actionCount = 128;  // action codes run from 0 to 91

    // An action held in this frame (the engine's onAction).
    void held(int action);
    // Closes the frame: the actions that went down in it, lowest code first.
    std::vector<int> endFrame();
    // Whether the action was held in the frame endFrame last closed.
    bool wasHeld(int action) const;

private:
    std::bitset<actionCount> now;
    std::bitset<actionCount> before;
};
