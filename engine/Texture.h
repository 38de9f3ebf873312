// An engine-owned 2D texture with a CPU copy of its pixels, power-of-two
// storage, screen-rectangle drawing and render-target use.
#pragma once

#include <cstdint>

#include "engine/LitCells.h"

class Texture {
public:
    virtual ~Texture() = default;
    virtual bool isSingleLevel() { return singleLevel; }
    virtual int getWidth() { return width; }
    virtual int getHeight() { return height; }
    virtual int getTextureWidth() { return textureWidth; }
    virtual int getTextureHeight() { return textureHeight; }
    virtual void drawRect(int left, int top, int right, int bottom, float uLeft, float vBottom,
                          float uRight, float vTop);
    virtual void draw(int x, int y);
    virtual uint32_t* lock() = 0;
    virtual void unlock() = 0;

    void setAlpha(int alpha, bool keyBlack);
    unsigned getGlName() const { return glName; }
    // Which cells of level 0 hold colour, as GL samples it; nothing is known
    // of a texture whose pixels a render target replaced.
    const LitCells& litCells() const { return cells; }
    void forgetLitCells() { cells.forget(); }

protected:
    int width = 0;
    int height = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    bool singleLevel = false;
    unsigned glName = 0;
    uint32_t* pixels = nullptr;  // textureWidth x textureHeight words, GL's bottom row first
    LitCells cells;              // over the same words, rows counted as GL counts them
};

// Rounds up to a power of two: 5 -> 8, 512 -> 512, 640 -> 1024, 0 -> 0.
int nextPowerOfTwo(int n);

// Free helpers over the current engine.
Texture* createTexture(bool singleLevel, const uint32_t* pixels, int width, int height);
Texture* createTexture(bool singleLevel, int width, int height);
Texture* loadTexture(bool singleLevel, const char* fileName, bool opaque);
