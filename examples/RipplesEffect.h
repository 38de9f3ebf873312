// An example effect: rings of light that open one after another at random
// places and fade as they widen. It loads nothing, so it runs anywhere.
#pragma once

#include "effects/StatefulEffect.h"

// Everything the ripples move from frame to frame.
struct RipplesState {
    static constexpr int count = 8;
    float age[count] = {-1, -1, -1, -1, -1, -1, -1, -1};  // seconds since it opened; < 0: not yet
    float speed[count] = {};  // how fast it widens, in units a second, picked when it opens
    int next = 0;             // the ring that opens next
    float wait = 0;           // seconds until it does
};

class RipplesEffect final : public StatefulEffect<RipplesState> {
public:
    static constexpr float lifetime = 3;     // seconds a ring shows
    static constexpr float interval = 0.4f;  // seconds between two rings opening

    void init(Engine* engine) override;

    // Where each ring opens and its colour: laid out at random once.
    float centreX[RipplesState::count] = {};
    float centreY[RipplesState::count] = {};
    unsigned colour[RipplesState::count] = {};

private:
    // Rings age and open on their interval, each with a random speed.
    void advanceFrame(RipplesState& state) const override;
    void render(const RipplesState& state) const override;
};
