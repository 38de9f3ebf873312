// Floating-point canvas used to paint the show's images.
#include "picture/Picture.h"

#include <algorithm>
#include <cmath>

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Every channel of the colours vector starts as a zero-initialised Rgb, so a new picture is black
// and drawing only ever adds light to it.
Picture::Picture(int width, int height)
    : pictureWidth(width), pictureHeight(height), colours(size_t(width) * height) {}

// Pixel x sits at coordinate x, so whole coordinates return stored values. The clamps repeat the
// last row and column beyond the edges. For example, x = 2.25 gives x0 = 2, x1 = 3 and fx = 0.25,
// which is 75% of pixel 2 plus 25% of pixel 3.
Rgb Picture::sample(float x, float y) const {
    x = std::clamp(x, 0.0f, float(pictureWidth - 1));
    y = std::clamp(y, 0.0f, float(pictureHeight - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, pictureWidth - 1), y1 = std::min(y0 + 1, pictureHeight - 1);
    float fx = x - x0, fy = y - y0;
    Rgb top = mix(at(x0, y0), at(x1, y0), fx);
    Rgb bottom = mix(at(x0, y1), at(x1, y1), fx);
    return mix(top, bottom, fy);
}

// The double modulo is needed because C++ % keeps the dividend's sign. With width 8, x = -1 gives
// -1 % 8 = -1, then +8 = 7, then 7 % 8 = 7. Values accumulate unclamped.
void Picture::add(int x, int y, Rgb colour, float coverage, bool wrap) {
    if (wrap) {
        x = ((x % pictureWidth) + pictureWidth) % pictureWidth;
        y = ((y % pictureHeight) + pictureHeight) % pictureHeight;
    } else if (x < 0 || y < 0 || x >= pictureWidth || y >= pictureHeight) {
        return;
    }
    Rgb& p = at(x, y);
    p.r += colour.r * coverage;
    p.g += colour.g * coverage;
    p.b += colour.b * coverage;
}

// The weight is exp(-d²/r²), measured from pixel centres, and is 1 at the centre, so a larger
// radius adds more total light. The 0.002 cutoff trims the square to about 2.49 radii, well inside
// the 3-radius scan.
void Picture::addSpot(float cx, float cy, float radius, Rgb colour, bool wrap) {
    int reach = int(std::ceil(radius * 3));
    float k = 1.0f / (radius * radius);
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y) {
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float w = std::exp(-(dx * dx + dy * dy) * k);
            if (w > 0.002f) add(x, y, colour, w, wrap);
        }
    }
}

// Projecting each pixel centre onto the segment and clamping t to 0..1 gives round caps. A
// zero-length segment draws a dot of diameter width. Coverage ramps over soft pixels centred on
// width/2. With width 4 and soft 1, coverage is full up to distance 1.5, 0.5 at 2, and 0 from 2.5.
void Picture::addLine(float x0, float y0, float x1, float y1, float width, Rgb colour, float soft,
                      bool wrap) {
    float reach = width * 0.5f + soft + 1;
    int left = int(std::floor(std::min(x0, x1) - reach));
    int right = int(std::ceil(std::max(x0, x1) + reach));
    int top = int(std::floor(std::min(y0, y1) - reach));
    int bottom = int(std::ceil(std::max(y0, y1) + reach));
    float dx = x1 - x0, dy = y1 - y0;
    float lengthSquared = dx * dx + dy * dy;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            float t = lengthSquared > 0
                          ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f)
                          : 0.0f;
            float ex = px - t * dx, ey = py - t * dy;
            float distance = std::sqrt(ex * ex + ey * ey);
            float coverage = std::clamp((width * 0.5f + soft * 0.5f - distance) / soft, 0.0f, 1.0f);
            if (coverage > 0) add(x, y, colour, coverage, wrap);
        }
    }
}

// The distance is measured from the circle of the given radius, then the same ramp as addLine is
// applied. add is called without wrap, so pixels outside the picture are dropped.
void Picture::addRing(float cx, float cy, float radius, float width, Rgb colour, float soft) {
    float reach = radius + width + soft + 1;
    for (int y = int(cy - reach); y <= int(cy + reach); ++y) {
        for (int x = int(cx - reach); x <= int(cx + reach); ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float distance = std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
            float coverage = std::clamp((width * 0.5f + soft * 0.5f - distance) / soft, 0.0f, 1.0f);
            if (coverage > 0) add(x, y, colour, coverage);
        }
    }
}

// Pixels are paired by storage index up to the shorter vector's length, so the two rows line up
// only when the widths match.
void Picture::addPicture(const Picture& other, float scale) {
    size_t n = std::min(colours.size(), other.colours.size());
    for (size_t i = 0; i < n; ++i) colours[i] = colours[i] + other.colours[i] * scale;
}

namespace {

// One box-blur pass along a line of `count` pixels `stride` apart.
void blurLine(Rgb* line, int count, int stride, int radius, bool wrap, std::vector<Rgb>& scratch) {
    // The line is copied first so that every output reads unblurred neighbours. A running sum over
    // 2r+1 samples drops i-r and adds i+r+1 at each step. Without wrap, outside samples are zero.
    // With r = 1, out[0] = (0 + s0 + s1)/3, so edges darken.
    scratch.resize(count);
    for (int i = 0; i < count; ++i) scratch[i] = line[size_t(i) * stride];
    auto fetch = [&](int i) -> Rgb {
        if (wrap) return scratch[((i % count) + count) % count];
        return (i < 0 || i >= count) ? Rgb{} : scratch[i];
    };
    Rgb sum;
    for (int i = -radius; i <= radius; ++i) sum = sum + fetch(i);
    float k = 1.0f / (2 * radius + 1);
    for (int i = 0; i < count; ++i) {
        line[size_t(i) * stride] = sum * k;
        Rgb out = fetch(i - radius), in = fetch(i + radius + 1);
        sum = {sum.r - out.r + in.r, sum.g - out.g + in.g, sum.b - out.b + in.b};
    }
}

}  // namespace

// The blur is separable: rows use stride 1, and columns start at at(x, 0) with stride
// pictureWidth. Zero passes change nothing.
void Picture::blur(int radius, int passes, bool wrap) {
    if (radius <= 0) return;
    std::vector<Rgb> scratch;
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < pictureHeight; ++y)
            blurLine(&at(0, y), pictureWidth, 1, radius, wrap, scratch);
        for (int x = 0; x < pictureWidth; ++x)
            blurLine(&at(x, 0), pictureHeight, pictureWidth, radius, wrap, scratch);
    }
}

void Picture::scale(float factor) {
    for (Rgb& p : colours) p = p * factor;
}

void Picture::tint(Rgb colour) {
    for (Rgb& p : colours) p = p * colour;
}

// Values are clamped, then rounded to nearest. For example, 0.5 becomes 127.5, which rounds to
// 128. Bytes are interleaved r, g, b per pixel.
std::vector<uint8_t> Picture::rgbBytes() const {
    std::vector<uint8_t> out;
    out.reserve(colours.size() * 3);
    auto toByte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (const Rgb& p : colours) {
        out.push_back(toByte(p.r));
        out.push_back(toByte(p.g));
        out.push_back(toByte(p.b));
    }
    return out;
}
