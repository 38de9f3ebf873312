// A floating-point RGB canvas for the builder's images: top row first, values
// nominally 0..1 and clamped only when converted to bytes. Every drawing
// operation adds light, matching the additive way the show draws its images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb mix(Rgb a, Rgb b, float t);

class Picture {
public:
    Picture(int width, int height);

    int width() const { return pictureWidth; }
    int height() const { return pictureHeight; }

    Rgb& at(int x, int y) { return colours[size_t(y) * pictureWidth + x]; }
    const Rgb& at(int x, int y) const { return colours[size_t(y) * pictureWidth + x]; }
    // Bilinear sample at pixel-centre coordinates, clamped at the edges.
    Rgb sample(float x, float y) const;

    // Adds colour scaled by coverage; pixels outside are dropped, or wrapped
    // around when wrap is set (for images the show tiles).
    void add(int x, int y, Rgb colour, float coverage = 1, bool wrap = false);
    // Soft round spot: intensity falls off as a Gaussian of the given radius.
    void addSpot(float cx, float cy, float radius, Rgb colour, bool wrap = false);
    // Anti-aliased segment of the given width with a soft edge of `soft` pixels.
    void addLine(float x0, float y0, float x1, float y1, float width, Rgb colour, float soft = 1,
                 bool wrap = false);
    // Ring (annulus) with radius to the centre of its stroke.
    void addRing(float cx, float cy, float radius, float width, Rgb colour, float soft = 1);
    // Adds another picture of the same size, scaled.
    void addPicture(const Picture& other, float scale = 1);
    // Box blur, repeated `passes` times (three passes approximate a Gaussian).
    void blur(int radius, int passes = 3, bool wrap = false);
    void scale(float factor);
    // Multiplies every pixel by a colour.
    void tint(Rgb colour);

    // 8-bit RGB, top row first, each channel clamped to 0..255.
    std::vector<uint8_t> rgbBytes() const;

private:
    int pictureWidth;
    int pictureHeight;
    std::vector<Rgb> colours;
};
