// The engine double's textures.
#include "tests/support/MemoryTexture.h"

#include <cstddef>
#include <cstring>

#include "engine/Engine.h"

// Both the visible size and the texture size are exactly the requested size, with no rounding. The
// buffer starts as zeros and is then overwritten from source, 4 bytes a word.
MemoryTexture::MemoryTexture(const uint32_t* source, int width, int height) {
    this->width = textureWidth = width;
    this->height = textureHeight = height;
    const size_t count = size_t(width) * size_t(height);
    pixels = new uint32_t[count]();
    if (source) std::memcpy(pixels, source, count * 4);
}

// The current engine, if there is one, drops this texture from its lists before the pixels are
// freed.
MemoryTexture::~MemoryTexture() {
    if (Engine* engine = currentEngine()) engine->releaseTexture(this);
    delete[] pixels;
}
