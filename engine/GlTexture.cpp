// GlTexture: a GL texture object with power-of-two storage and a CPU copy of
// level 0. The copy is kept in GL's row order (bottom row first), so lock/unlock
// edit exactly what GL samples. It is made on the first lock (most textures are
// never edited, and GL keeps their pixels anyway) from what was uploaded, or
// zeros for a texture made empty; a render-target copy never changes it.
#include "engine/GlTexture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/Engine.h"
#include "resources/Image.h"

namespace {

// Storage goes through Image on its way to GL, so the image limits apply.
bool storable(int width, int height) {
    return width >= 0 && height >= 0 &&
           isAllowedImageSize(nextPowerOfTwo(width), nextPowerOfTwo(height));
}

// What an opaque image flipped to GL's row order and resampled to its own
// size holds, in one pass: a source whose sides are already powers of two
// (every image the show ships) needs neither a copy nor a resample.
void copyFlippedOpaque(uint32_t* target, const uint32_t* source, int width, int height) {
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = source + static_cast<size_t>(height - 1 - row) * width;
        uint32_t* to = target + static_cast<size_t>(row) * width;
        for (int column = 0; column < width; ++column) to[column] = from[column] | 0xFF000000u;
    }
}

// Levels of a full mipmap chain: each halves the larger side, down to 1.
int mipmapLevelCount(int width, int height) {
    int levels = 1;
    for (int side = width > height ? width : height; side > 1; side /= 2) ++levels;
    return levels;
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

    // The level-0 words are built here for the upload and then dropped: GL
    // holds them, and lock fetches them back when someone wants to edit.
    const size_t count = static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight);
    // Left uninitialised: every word is written below before GL reads it.
    std::unique_ptr<uint32_t[]> level(new uint32_t[count]);
    const bool pictured = source && count > 0;
    if (pictured && width == textureWidth && height == textureHeight) {
        copyFlippedOpaque(level.get(), source, width, height);
    } else {
        std::fill_n(level.get(), count, 0u);
        // Images arrive top row first; GL wants the bottom row first.
        Image* image = pictured ? createImage(source, width, height, true) : nullptr;
        if (image) {
            image->flipVertical();
            image->resample(textureWidth, textureHeight);
            if (image->width() == textureWidth && image->height() == textureHeight)
                std::memcpy(level.get(), image->pixels(), count * sizeof(uint32_t));
            delete image;
        }
    }
    fetchOnLock = pictured;
    cells.build(level.get(), textureWidth, textureHeight);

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
                     GL_UNSIGNED_BYTE, level.get());
    } else {
        // The chain's last level, named before the levels arrive, lets the
        // driver store the whole chain in one block from the start. Left at
        // its default it stores level 0 alone, gives the levels below a
        // second block and merges both at the texture's first draw, so
        // until then the texture costs nearly twice its size. Nothing that
        // is sampled changes: the chain ends at that level anyway.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                        mipmapLevelCount(textureWidth, textureHeight) - 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, textureWidth, textureHeight, GL_BGRA_EXT,
                          GL_UNSIGNED_BYTE, level.get());
    }
}

GlTexture::~GlTexture() {
    delete[] pixels;
    pixels = nullptr;
    GLuint name = glName;
    glDeleteTextures(1, &name);
    if (Engine* engine = currentEngine()) engine->releaseTexture(this);
}

void GlTexture::keepCopy() {
    if (pixels) return;
    const size_t count = static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight);
    pixels = new uint32_t[count]();
    if (!fetchOnLock || count == 0) return;
    // Level 0 as uploaded: the 8-bit RGBA storage gives the words back
    // unchanged. The unit's binding is left as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void GlTexture::keepUploadedCopy() {
    if (fetchOnLock) keepCopy();
}

uint32_t* GlTexture::lock() {
    keepCopy();
    return pixels;
}

void GlTexture::unlock() {
    keepCopy();
    glBindTexture(GL_TEXTURE_2D, glName);
    if (textureWidth == 0 || textureHeight == 0) return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, textureHeight, GL_BGRA_EXT,
                    GL_UNSIGNED_BYTE, pixels);
    cells.build(pixels, textureWidth, textureHeight);
}
