// Where the show stands between two frames, as one value: its own numbers
// (ShowMoment), what its effects move from frame to frame with the device
// settings their drawing hands on (the cast's state), and the C library's
// random numbers the effects draw from. Put back, the show draws and passes
// the frames after it exactly as it did after it was saved: a frame's pixels
// depend on this value alone. The reference run keeps one every second as
// its checkpoints.
#pragma once

#include <cstddef>

#include "demo/RandomState.h"
#include "demo/ShowBeat.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"

struct ShowMoment {
    float time = 0;  // demo time in seconds
    float dt = 0;    // the last frame's step, handed to the effects
    int scene = 0;
    int cameraMode = 0;
    ShowBeat beat;
    ShowCamera camera;
    bool captured = false;  // the capture frame has been drawn (or passed)
};

struct ShowState {
    ShowMoment moment;
    ShowCast::State cast;
    RandomState random;

    // What keeping it takes, in bytes.
    size_t bytes() const { return sizeof(ShowState) - sizeof(ShowCast::State) + cast.bytes(); }
};
