// A trial decode of PNG and JPEG bytes, one row at a time into a single row
// buffer, before the image library decodes them for real. The library leaks
// its PNG row table when the compressed data turns out corrupt half-way
// through; PNG bytes that fail here never reach it.
#pragma once

#include <cstddef>
#include <cstdint>

// True when PNG or JPEG bytes decode to the end without an error; false for
// any other bytes.
bool imageDataDecodes(const uint8_t* data, size_t size);
