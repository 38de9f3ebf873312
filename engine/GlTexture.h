// The OpenGL implementation of Texture; the only kind the engine creates.
#pragma once

#include "engine/Texture.h"

class GlTexture : public Texture {
public:
    GlTexture(bool singleLevel, const uint32_t* pixels, int width, int height);
    ~GlTexture() override;
    uint32_t* lock() override;
    void unlock() override;
};
