// The one vertex layout of the engine: 44 bytes, interleaved.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vertex {
    float x, y, z;     // position
    float nx, ny, nz;  // normal
    uint32_t colour;   // packed 0xAARRGGBB (immediate draws); memory order R,G,B,A for arrays
    float u0, v0;      // texture coordinates, set 0
    float u1, v1;      // texture coordinates, set 1
};

static_assert(sizeof(Vertex) == 44, "Vertex must stay 44 bytes");
static_assert(offsetof(Vertex, colour) == 24, "colour word at offset 24");
static_assert(offsetof(Vertex, u0) == 28, "texture set 0 at offset 28");
static_assert(offsetof(Vertex, u1) == 36, "texture set 1 at offset 36");
