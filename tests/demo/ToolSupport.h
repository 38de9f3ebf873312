// What the measuring tools beside the show's tests share: finding the show's
// window by its title, and the music decoded as the show's mixer hears it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// The first window under `window` (itself included) titled `title`, 0 for none.
Window findByTitle(Display* display, Window window, const std::string& title);

// MUSIC's bytes decoded by the show's own decoder at `rate` and mixed to
// 16-bit stereo as the show's mixer does; empty when it cannot be decoded.
std::vector<int16_t> decodeMusic(const std::vector<uint8_t>& bytes, int rate);
