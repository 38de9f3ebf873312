// The show's answer to its music: every frame the sampled spectrum bands are
// added up and folded into a smoothed energy, whose square is the beat that
// sways the camera and pushes the torus stack. The recurrence depends on the
// frame time by design; 60 frames per second is the reference it is tuned at.
#pragma once

class ShowBeat {
public:
    // The spectrum bands the show samples each frame.
    static constexpr int bandCount = 64;

    // Folds one frame of `count` bands, lasting dt seconds, into the energy and
    // the beat. Returns the bands' sum, added in order from the first.
    float update(const float* bands, int count, float dt);
    // The same for a frame whose bands add up to `sum`.
    void fold(float sum, float dt);

    float energy = 0;
    float beat = 0;
};
