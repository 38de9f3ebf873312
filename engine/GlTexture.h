// The OpenGL implementation of Texture; the only kind the engine creates.
#pragma once

#include "engine/Texture.h"

class GlTexture : public Texture {
public:
    GlTexture(bool singleLevel, const uint32_t* pixels, int width, int height);
    ~GlTexture() override;
    uint32_t* lock() override;
    void unlock() override;
    // Called before a render-target copy replaces level 0 in GL: a texture
    // made from pixels fetches its CPU copy now, while GL still holds them
    // (an empty texture's copy is zeros whenever it is made).
    void keepUploadedCopy();

private:
    void keepCopy();

    bool fetchOnLock = false;  // level 0 came from source pixels, so lock reads it from GL
};
