// The picture F12 keeps: the frame on screen as a PNG in the working
// directory, named after its demo time to the hundredth ("dozivi-050.43.png",
// the capture's stills' way of writing a time), never over an existing file:
// a name already taken gets "-2", "-3", ... ("dozivi-050.43-2.png").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Screenshot {
public:
    // The name of the `attempt`th try (1 for the plain name) at demo time t.
    static std::string nameFor(double t, int attempt);

    // Writes the pixels (packed 0xAARRGGBB, top row first, as the engine
    // reads them back) into the folder ("" for the working directory) under
    // the first free name. The name written, or "" with one line on standard
    // error when nothing could be written.
    static std::string write(const std::vector<uint32_t>& pixels, int width, int height, double t,
                             const std::string& folder = "");
};
