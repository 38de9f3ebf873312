// A texture that lives only in memory, for the engine double when no window
// is open: its pixels are the CPU copy every texture keeps, and nothing
// reaches GL.
#pragma once

#include <cstdint>

#include "engine/Texture.h"

class MemoryTexture : public Texture {
public:
    // width x height words copied from source, or zeros when source is null.
    MemoryTexture(const uint32_t* source, int width, int height);
    ~MemoryTexture() override;
    MemoryTexture(const MemoryTexture&) = delete;
    MemoryTexture& operator=(const MemoryTexture&) = delete;

    uint32_t* lock() override { return pixels; }
    void unlock() override {}
};
