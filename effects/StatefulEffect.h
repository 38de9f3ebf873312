// The base of every effect of the show: the effect keeps everything that
// moves from frame to frame in one plain State value, and writes its frame
// work as two halves. The first half moves the state (and draws the random
// numbers); the second only issues drawing calls from the state. Both halves
// are const: the compiler refuses an effect that changes a member of its own
// outside the state value. update and draw are the halves together, a frame
// nobody sees (pass) is the first halves alone, so a drawn frame and a passed
// one move the state through the same code.
#pragma once

#include "effects/Effect.h"

template <typename State>
class StatefulEffect : public Effect {
public:
    void update() final {
        advanceFrame(value);
        prepareFrame(value);
    }
    void draw() final {
        advanceDraw(value);
        render(value);
    }
    void pass(int draws) final {
        advanceFrame(value);
        for (int i = 0; i < draws; ++i) advanceDraw(value);
    }
    void restart() final { value = started; }
    EffectState saveState() const final { return EffectState::of(value); }
    void restoreState(const EffectState& saved) final { saved.copyTo(value); }

    // The state as it is now, and a state of one's own to draw from (tests,
    // the rehearsal of the driver's state combinations).
    const State& state() const { return value; }
    void setState(const State& state) { value = state; }

protected:
    // Once a frame, in update: what the frame moves in the state, from time and dt.
    virtual void advanceFrame(State&) const {}
    // Once a frame, in update after advanceFrame: device set-up and scratch
    // work read from the state, moving nothing of it.
    virtual void prepareFrame(const State&) const {}
    // Once a draw (twice a frame in stereo): what the draw moves in the state,
    // including the random numbers it draws.
    virtual void advanceDraw(State&) const {}
    // Once a draw, after advanceDraw: the drawing calls alone.
    virtual void render(const State& state) const = 0;

    // The end of init: the state restart goes back to.
    void startFrom(const State& state) { started = value = state; }

    ~StatefulEffect() = default;

private:
    State value{};
    State started{};
};
