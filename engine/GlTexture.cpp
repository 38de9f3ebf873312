// GlTexture: a GL texture object with power-of-two storage and a CPU copy of
// level 0. The copy is kept in GL's row order (bottom row first), so lock/unlock
// edit exactly what GL samples.
#include "engine/GlTexture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "resources/Image.h"

namespace {

// Storage goes through Image on its way to GL, so the image limits apply.
bool storable(int width, int height) {
    return width >= 0 && height >= 0 &&
           isAllowedImageSize(nextPowerOfTwo(width), nextPowerOfTwo(height));
}

}  // namespace

GlTexture::GlTexture(bool singleLevel, const uint32_t* source, int width, int height) {
    if (!storable(width, height)) {
        // An empty texture keeps the caller going: it draws as a blank quad.
        std::fprintf(stderr, "texture: cannot store a %dx%d texture\n", width, height);
        width = height = 0;
        source = nullptr;
    }
    this->width = width;
    this->height = height;
    textureWidth = nextPowerOfTwo(width);
    textureHeight = nextPowerOfTwo(height);
    this->singleLevel = singleLevel;

    const size_t count = static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight);
    pixels = new uint32_t[count]();
    if (source && count > 0) {
        // Images arrive top row first; GL wants the bottom row first.
        Image* image = createImage(source, width, height, true);
        if (image) {
            image->flipVertical();
            image->resample(textureWidth, textureHeight);
            if (image->width() == textureWidth && image->height() == textureHeight)
                std::memcpy(pixels, image->pixels(), count * sizeof(uint32_t));
            delete image;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    glName = name;
    glBindTexture(GL_TEXTURE_2D, glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (count == 0) return;  // nothing to upload; GL rejects zero-sized mipmaps
    if (singleLevel) {
        glTexImage2D(GL_TEXTURE_2D, 0, 4, textureWidth, textureHeight, 0, GL_BGRA_EXT,
                     GL_UNSIGNED_BYTE, pixels);
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, textureWidth, textureHeight, GL_BGRA_EXT,
                          GL_UNSIGNED_BYTE, pixels);
    }
}

GlTexture::~GlTexture() {
    delete[] pixels;
    pixels = nullptr;
    GLuint name = glName;
    glDeleteTextures(1, &name);
    if (Engine* engine = currentEngine()) engine->releaseTexture(this);
}

uint32_t* GlTexture::lock() { return pixels; }

void GlTexture::unlock() {
    glBindTexture(GL_TEXTURE_2D, glName);
    if (textureWidth == 0 || textureHeight == 0) return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, textureHeight, GL_BGRA_EXT,
                    GL_UNSIGNED_BYTE, pixels);
}
