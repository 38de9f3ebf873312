// The interface every visual effect of the show implements. The demo writes
// time and dt before each update; draw runs once per eye. Everything an
// effect changes from frame to frame lives in one state value (see
// StatefulEffect, which every effect of the show derives from): it can be
// saved and put back, and a frame nobody sees is passed by moving that value
// alone, without drawing.
#pragma once

#include "effects/EffectState.h"

class Engine;
struct DeviceCarry;

class Effect {
public:
    virtual void init(Engine* engine) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // A frame nobody sees: what update followed by `draws` draws (two in
    // stereo) change in the effect's state and in the random numbers, read
    // from time and dt as update reads them, drawing nothing.
    virtual void pass(int draws) = 0;
    // Back to the state init left, keeping what init drew at random and loaded.
    virtual void restart() = 0;
    // The state value, to put back with restoreState: after it the effect
    // draws and passes frames exactly as it did after the save.
    virtual EffectState saveState() const = 0;
    virtual void restoreState(const EffectState& state) = 0;
    // What the effect's drawing leaves set in the device for the frames after
    // it, written into `carry`; most effects leave nothing.
    virtual void handOn(DeviceCarry&) const {}

    float time = 0;
    float dt = 0;
    Engine* engine = nullptr;

protected:
    // Effects are deleted through their concrete types.
    ~Effect() = default;
};
