// Paints the show's images. Everything the show draws with these is added to
// the picture, so black means "nothing" and brightness must be budgeted: the
// film frames stay faint, the overlay shapes leave room for eight layers.
#include "tools/images/ImageArt.h"

#include <algorithm>
#include <cmath>

#include "math/Pi.h"
#include "tools/Random.h"
#include "picture/TextSetter.h"

namespace {

const Rgb black{0, 0, 0};
const Rgb white{1, 1, 1};
const Rgb warmWhite{1.0f, 0.95f, 0.86f};
const Rgb cyan{0.30f, 0.82f, 1.0f};
const Rgb amber{1.0f, 0.62f, 0.22f};
const Rgb magenta{0.95f, 0.30f, 0.78f};
const Rgb violet{0.55f, 0.35f, 1.0f};
const Rgb filmTint{1.0f, 0.93f, 0.80f};
// The fan's ribbons: Ice at about half strength (see environmentMap).
const Rgb ribbonColour{0.22f, 0.55f, 0.70f};

// Calls f(x, y) → Rgb for every pixel and adds the result, with u, v given in
// 0..1 (v = 1 at the top row, the way the show's texture coordinates run).
template <class F>
void paint(Picture& p, F f) {
    for (int y = 0; y < p.height(); ++y) {
        float v = 1 - (y + 0.5f) / p.height();
        for (int x = 0; x < p.width(); ++x) {
            float u = (x + 0.5f) / p.width();
            Rgb c = f(u, v);
            p.add(x, y, c);
        }
    }
}

float smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float gauss(float x, float width) { return std::exp(-(x * x) / (width * width)); }

// Soft-edged stroke in units of a 512-texel picture's height: 1 within
// width/2 of the line, 0 a texel beyond.
float stroke(float distance, float width) {
    const float texel = 1.0f / 512;
    return smoothstep(width * 0.5f + texel, width * 0.5f - texel, std::fabs(distance));
}

// Fades to black at the borders, so stretched or zoomed images show no frame.
float vignette(float u, float v, float margin) {
    return smoothstep(0, margin, u) * smoothstep(0, margin, 1 - u) * smoothstep(0, margin, v) *
           smoothstep(0, margin, 1 - v);
}

// Value noise on a wrapping lattice of cells × cells, smooth between points.
class LatticeNoise {
public:
    LatticeNoise(int cells, uint64_t seed) : cellCount(cells), cellValues(size_t(cells) * cells) {
        Random random = Random::linear(seed);
        for (float& v : cellValues) v = random.unit();
    }
    float at(float u, float v) const {
        float x = u * cellCount, y = v * cellCount;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - x0, fy = y - y0;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        auto value = [&](int i, int j) {
            i = ((i % cellCount) + cellCount) % cellCount;
            j = ((j % cellCount) + cellCount) % cellCount;
            return cellValues[size_t(j) * cellCount + i];
        };
        float top = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * fx;
        float bottom = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    // A few octaves, each twice as fine and half as strong, wrapping at 1.
    float fractal(float u, float v, int octaves) const {
        float sum = 0, weight = 0.5f, frequency = 1;
        for (int o = 0; o < octaves; ++o) {
            sum += at(u * frequency, v * frequency) * weight;
            weight *= 0.5f;
            frequency *= 2;
        }
        return sum;
    }

private:
    int cellCount;
    std::vector<float> cellValues;
};

// ---------------------------------------------------------------- film ----

// A faint, vertically wrapping frame of worn film: grain, scratches, dust,
// hairs and soft blotches. The show draws two of these over every frame at
// random vertical offsets, so everything must tile from bottom to top.
Picture filmFrame(int index) {
    const int size = 512;
    Picture p(size, size);
    Random random = Random::linear(1000 + index);

    // Under the wear, the same haze in every frame, so the two frames drawn
    // together always add up to it: Night lifted to a dusk violet, warmer in
    // the middle behind the stack, with a faint Ice light from either side. It changes
    // only across the picture, never along it: the show stretches and shifts
    // the frames vertically at random.
    for (int x = 0; x < size; ++x) {
        float u = (x + 0.5f) / size;
        Rgb haze =
            mix(Rgb{0.030f, 0.034f, 0.080f}, Rgb{0.085f, 0.056f, 0.110f}, gauss(u - 0.5f, 0.3f));
        for (float shaft : {0.16f, 0.84f}) haze = haze + cyan * (0.025f * gauss(u - shaft, 0.06f));
        for (int y = 0; y < size; ++y) p.add(x, y, haze);
    }

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float g = random.unit();
            p.add(x, y, filmTint, g * g * g * g * g * 0.09f);
        }

    int blotches = random.below(3);
    for (int i = 0; i < blotches; ++i)
        p.addSpot(random.range(0, size), random.range(0, size), random.range(20, 55),
                  filmTint * random.range(0.03f, 0.06f), true);

    int scratches = random.below(4);
    for (int i = 0; i < scratches; ++i) {
        float x = random.range(20, size - 20);
        float wander = random.range(1, 6), phase = random.range(0, 2 * pi<float>);
        float brightness = random.range(0.18f, 0.4f);
        float width = random.range(0.8f, 1.8f);
        // Wander with whole periods over the height, so the line wraps cleanly.
        int periods = 1 + random.below(2);
        for (int y = 0; y < size; ++y) {
            float fade = 0.6f + 0.4f * std::sin(y * 0.05f + phase * 3);
            float cx = x + wander * std::sin(2 * pi<float> * periods * y / size + phase);
            for (int dx = -2; dx <= 2; ++dx) {
                float px = std::floor(cx) + dx;
                float coverage =
                    std::clamp(width * 0.5f + 0.5f - std::fabs(px + 0.5f - cx), 0.0f, 1.0f);
                if (coverage > 0) p.add(int(px), y, filmTint * (brightness * fade), coverage, true);
            }
        }
    }

    int dust = 6 + random.below(16);
    for (int i = 0; i < dust; ++i)
        p.addSpot(random.range(0, size), random.range(0, size), random.range(0.6f, 2.2f),
                  filmTint * random.range(0.35f, 0.8f), true);

    int hairs = random.below(3);
    for (int i = 0; i < hairs; ++i) {
        float x = random.range(0, size), y = random.range(0, size);
        float heading = random.range(0, 2 * pi<float>), bend = random.range(-0.08f, 0.08f);
        int steps = 12 + random.below(30);
        float brightness = random.range(0.25f, 0.45f);
        for (int s = 0; s < steps; ++s) {
            float nx = x + 3 * std::cos(heading), ny = y + 3 * std::sin(heading);
            p.addLine(x, y, nx, ny, 0.9f, filmTint * brightness, 1, true);
            x = nx;
            y = ny;
            heading += bend + random.range(-0.15f, 0.15f);
        }
    }
    return p;
}

// -------------------------------------------------------------- streak ----

// The falling streak: u runs across it, v along it with the bright head at
// v = 1. A white core with a cyan halo, black at the left and right edges.
Picture streakProfile() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float x = u - 0.5f;
        float across = (1 - std::pow(2 * std::fabs(x), 8.0f));
        float along = 0.2f + 0.8f * std::pow(v, 1.6f);
        Rgb core = white * gauss(x, 0.07f);
        Rgb halo = cyan * (0.45f * gauss(x, 0.22f));
        return (core + halo) * (across * along);
    });
    return p;
}

// --------------------------------------------------------- environment ----

// A sphere map for chrome: a dusk sky over a dark floor with a glowing grid,
// a bright horizon line, a sun and two light strips above. The sky high up
// is a lit dusk blue, not night: when the camera looks up at the fan's
// settings they reflect it over most of the screen.
Rgb environment(float rx, float ry, float rz) {
    Rgb c;
    if (ry >= 0) {
        Rgb horizon{1.0f, 0.55f, 0.32f}, zenith{0.18f, 0.22f, 0.6f};
        c = mix(horizon, zenith, std::pow(ry, 0.45f));
    } else {
        // A violet glow on the floor, never black: faces turned down (the
        // gems' lower facets) still reflect colour.
        Rgb near{0.4f, 0.2f, 0.46f}, far{0.18f, 0.12f, 0.34f};
        c = mix(near, far, std::pow(-ry, 0.35f));
        // Grid lines on the floor plane one unit below the viewer. Towards
        // the horizon the lines crowd together: each widens to the grid
        // distance one texel of the map spans there (keeping its light), and
        // where that reaches a fraction of the spacing the grid fades out, so
        // no surface that reflects it shows moire.
        float gx = rx / -ry, gz = rz / -ry;
        float footprint = (1 + std::hypot(gx, gz)) / -ry * (1.0f / 100);
        float width = std::max(0.03f, footprint);
        float lx = std::fabs(gx - std::round(gx)), lz = std::fabs(gz - std::round(gz));
        float line = std::max(gauss(lx, width), gauss(lz, width)) * (0.03f / width) *
                     smoothstep(0.3f, 0.12f, footprint);
        c = c + cyan * (0.6f * line * std::min(1.0f, 0.3f - ry * 6));
    }
    c = c + Rgb{1.0f, 0.85f, 0.6f} * (0.9f * gauss(ry, 0.025f));
    float sx = 0.45f, sy = 0.55f, sz = 0.70f;
    float l = std::sqrt(sx * sx + sy * sy + sz * sz);
    float sun = std::max(0.0f, (rx * sx + ry * sy + rz * sz) / l);
    c = c + warmWhite * (3 * std::pow(sun, 600.0f) + 0.35f * std::pow(sun, 24.0f));
    if (ry > 0.35f) {
        float strip = std::max(gauss(rx - 0.35f, 0.05f), gauss(rx + 0.3f, 0.05f));
        c = c + white * (0.8f * strip * smoothstep(0.35f, 0.5f, ry));
    }
    return c;
}

// Sphere mapping never reaches past the disc, but other drawing does: the fan
// leaves this map bound on stage 1 while its ribbons draw with coordinates
// (0, 0), which modulates them by the corner texel. So the rim is repeated a
// little way out (filtering and JPEG blocks at the silhouette see no seam) and
// the corners hold the ribbons' colour, a mid Ice: the ribbons fly right past
// the camera, and white ones would white the screen out.
Picture environmentMap() {
    const int size = 512;
    Picture p(size, size);
    paint(p, [](float s, float t) {
        float nx = 2 * s - 1, ny = 2 * t - 1;
        float d2 = nx * nx + ny * ny;
        float toWhite = smoothstep(1.08f, 1.22f, std::sqrt(d2));
        if (d2 > 0.998f) {  // beyond the disc: repeat the rim, not black
            float k = std::sqrt(0.998f / d2);
            nx *= k;
            ny *= k;
            d2 = 0.998f;
        }
        float nz = std::sqrt(1 - d2);
        return mix(environment(2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1), ribbonColour, toWhite);
    });
    return p;
}

// --------------------------------------------------------------- flash ----

// Sets one line centred at the given baseline, optionally with a glow.
void centredLine(Picture& p, TextSetter& text, const std::string& line, float baseline, Rgb colour,
                 float tracking, int glowRadius, Rgb glowColour) {
    float width = text.measure(line, tracking);
    float x = (p.width() - width) * 0.5f;
    if (glowRadius > 0) {
        Picture glow(p.width(), p.height());
        text.draw(glow, line, x, baseline, glowColour, tracking);
        glow.blur(glowRadius);
        p.addPicture(glow);
    }
    text.draw(p, line, x, baseline, colour, tracking);
}

// The title flash: the emblem's ring round the name, with Ember rays behind
// it. The show zooms it in from eight screen widths and out again, so at
// both ends of the zoom the screen holds only the middle of the picture,
// magnified up to fifteen times. So the emblem sits a tenth of the picture
// below the middle and the middle holds only the ring's dim inside: the
// word starts below it and the rays start outside it. The word is kept well
// below white, since for a moment a few letters fill the screen. At its
// widest the picture covers four fifths of the window's width and all of its
// height, a shape 16:15 wide, for which the ring is painted round.
Picture titleFlash(const ArtFonts& fonts) {
    const int size = 512;
    const float aspect = 16.0f / 15.0f, drop = 0.1f, radius = 0.32f;
    Picture p(size, size);
    Random random = Random::linear(2001);
    float rays[48];
    for (float& r : rays) r = random.range(0.2f, 1.0f);
    paint(p, [&](float u, float v) {
        float x = (u - 0.5f) * aspect, y = v - 0.5f + drop;
        float r = std::sqrt(x * x + y * y), angle = std::atan2(y, x);
        float ray = 0;
        for (int i = 0; i < 48; ++i) {
            float a = std::remainder(angle - i * (2 * pi<float> / 48), 2 * pi<float>);
            ray += rays[i] * gauss(a, 0.012f + 0.02f * rays[i]) *
                   std::exp(-(r - 0.15f) / (0.12f + 0.2f * rays[i]));
        }
        ray *= smoothstep(0.12f, 0.22f, r);
        Rgb c = amber * (0.5f * ray) + magenta * (0.22f * std::exp(-r / 0.25f)) +
                cyan * (0.7f * stroke(r - radius, 0.01f) + 0.25f * gauss(r - radius, 0.03f));
        return c * vignette(u, v, 0.06f);
    });
    TextSetter text(fonts.logo);
    if (text.ok()) {
        const float centre = size * (0.5f + drop);
        text.setSize(int(80 / aspect), 80);
        centredLine(p, text, "dozivi", centre + 26, warmWhite * 0.35f, 6, 9, cyan * 0.4f);
        text.setSize(int(18 / aspect), 18);
        centredLine(p, text, "REAL-TIME  SOUND  AND  LIGHT", centre + 60, warmWhite * 0.6f, 2, 0,
                    black);
    }
    return p;
}

// -------------------------------------------------------------- banner ----

// The logo banner. The show squeezes it to about 6:1 on screen, three times
// flatter than the picture, so the letters are set three times taller here.
Picture logoBanner(const ArtFonts& fonts) {
    Picture p(512, 256);
    Picture letters(512, 256);
    TextSetter text(fonts.logo);
    if (text.ok()) {
        text.setSize(104, 300);
        float width = text.measure("dozivi", 14);
        text.draw(letters, "dozivi", (512 - width) * 0.5f, 206, white, 14);
    }
    Picture glow = letters;
    glow.blur(9);
    glow.tint(cyan);
    p.addPicture(glow, 1.3f);
    // Gradient fill: white at the top of the letters, cyan-violet below.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            float t = y / 255.0f;
            Rgb fill = mix(white, mix(cyan, violet, 0.5f), smoothstep(0.2f, 0.9f, t));
            p.add(x, y, fill, letters.at(x, y).r);
        }
    // Rules above and below the word, fading out towards the ends.
    for (int x = 0; x < 512; ++x) {
        float u = (x + 0.5f) / 512, fade = std::pow(std::sin(pi<float> * u), 1.5f);
        for (int y : {12, 13, 14, 241, 242, 243}) p.add(x, y, warmWhite * 0.9f, fade);
        for (int y : {20, 235}) p.add(x, y, cyan * 0.5f, fade);
    }
    return p;
}

// ---------------------------------------------------------- text lines ----

// Four lines, one per quarter. Texture rows are flipped, so the top quarter is
// line 3 and the bottom quarter line 0; the show flashes lines 2, 1, 3, 0.
Picture textLines(const ArtFonts& fonts) {
    const int size = 512, band = size / 4;
    // Picture order, top to bottom: line 3, 2, 1, 0.
    const char* lines[4] = {"GREETINGS TO", "CODE AND SYNTH", "BY THE DOZIVI CREW",
                            "EVERY NIGHT CODER"};
    Picture p(size, size);
    TextSetter text(fonts.text);
    if (!text.ok()) return p;
    // One size for all four lines: the largest at which the longest fits.
    int em = 70;
    auto widest = [&] {
        float w = 0;
        for (const char* line : lines) w = std::max(w, text.measure(line, 3));
        return w;
    };
    text.setSize(em, em);
    while (em > 20 && widest() > size - 36) {
        --em;
        text.setSize(em, em);
    }
    for (int i = 0; i < 4; ++i) {
        float baseline = band * i + band * 0.5f + text.capHeight() * 0.5f;
        centredLine(p, text, lines[i], baseline, warmWhite, 3, 6, cyan * 0.9f);
    }
    return p;
}

// ------------------------------------------------------ overlay shapes ----

// The overlay images are square textures the show stretches over the 4:3
// window. They are painted in screen units instead: y runs from −0.5 at the
// bottom to 0.5 at the top, x from −2/3 to 2/3, so a circle painted here is an
// ellipse three quarters as wide as it is tall in the texture and round on
// screen.
constexpr float screenAspect = 4.0f / 3.0f;

template <class F>
void paintOnScreen(Picture& p, F f) {
    paint(p, [&](float u, float v) { return f((u - 0.5f) * screenAspect, v - 0.5f); });
}

// The emblem that closes the show: a ring of radius 0.3 screen heights, a
// horizon line under its centre and the word "dozivi" above that line.
const float emblemRadius = 0.3f;
const float horizonY = -0.085f;

// The word, set for the 4:3 stretch (letters three quarters as wide), its
// baseline on the horizon, with a soft Ice glow.
Picture emblemWord(const ArtFonts& fonts, int em, Rgb colour, float glow) {
    Picture p(512, 512);
    TextSetter text(fonts.logo);
    if (!text.ok()) return p;
    text.setSize(int(em * 0.75f), em);
    float width = text.measure("dozivi", em * 0.05f);
    float baseline = (0.5f - horizonY) * 512 - em * 0.06f;
    if (glow > 0) {
        Picture halo(512, 512);
        text.draw(halo, "dozivi", (512 - width) * 0.5f, baseline, cyan * glow, em * 0.05f);
        halo.blur(8);
        p.addPicture(halo);
    }
    text.draw(p, "dozivi", (512 - width) * 0.5f, baseline, colour, em * 0.05f);
    return p;
}

Rgb emblemRing(float x, float y, float width, Rgb colour) {
    return colour * stroke(std::hypot(x, y) - emblemRadius, width);
}

Rgb horizonLine(float x, float y, float width, Rgb colour) {
    float fade = smoothstep(0.62f, 0.2f, std::fabs(x));
    return colour * (stroke(y - horizonY, width) * fade) +
           colour * (0.25f * fade * gauss(y - horizonY, width * 3));
}

// The emblem, thin: ring, horizon line and word.
void thinEmblem(Picture& p, const ArtFonts& fonts, float level) {
    paintOnScreen(p, [&](float x, float y) {
        return emblemRing(x, y, 0.006f, cyan * level) + horizonLine(x, y, 0.005f, amber * level);
    });
    p.addPicture(emblemWord(fonts, 66, mix(warmWhite, cyan, 0.45f) * level, 0.3f * level));
}

// The mean of red, green and blue over the picture as it will be stored.
float storedMean(const Picture& p) {
    double sum = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb& c = p.at(x, y);
            sum += std::min(c.r, 1.0f) + std::min(c.g, 1.0f) + std::min(c.b, 1.0f);
        }
    return float(sum / (3.0 * p.width() * p.height()));
}

// The dusk behind the emblem, the same in every bold layer: inside the ring
// a sky glowing Ember on the horizon and fading up into Orchid, below the
// horizon a violet floor, round the ring a faint Ice halo, and the horizon's
// glow running out beyond it. It fades to nothing well inside the picture,
// whose black stays 0: in a window wider than 4:3 the picture's edge meets
// the black bars unseen. Being the same in every bold layer, it holds the
// close's brightness steady while the slots change their pieces over it.
Rgb duskBehind(float x, float y) {
    const float r = std::hypot(x, y), h = y - horizonY;
    const float inside = smoothstep(emblemRadius + 0.004f, emblemRadius - 0.012f, r);
    const Rgb sky = mix(amber, mix(magenta, violet, 0.6f), smoothstep(0.0f, 0.25f, h)) *
                    (0.05f + 0.08f * std::exp(-h / 0.05f));
    const Rgb floor = violet * (0.04f + 0.07f * std::exp(h / 0.08f));
    const Rgb halo = cyan * (0.07f * gauss(r - emblemRadius, 0.14f)) * (1 - inside);
    const Rgb glow =
        amber * (0.12f * gauss(h, 0.04f) * smoothstep(0.6f, 0.25f, std::fabs(x))) * (1 - inside);
    const float reach =
        smoothstep(0.64f, 0.5f, std::fabs(x)) * smoothstep(0.5f, 0.42f, std::fabs(y));
    return ((h >= 0 ? sky : floor) * inside + halo + glow) * reach;
}

// A channel capped softly: values up to `knee` stay, higher ones bend
// towards `cap`, so that no single layer saturates a channel; only where
// layers meet (on the emblem's ring and word) does the picture reach white.
float softCap(float v, float knee, float cap) {
    return v <= knee ? v : knee + (cap - knee) * std::tanh((v - knee) / (cap - knee));
}

// Finishes a layer. Its piece gets a wide, faint bloom (a share of the light
// it ends up carrying besides `under`), which lights the dark between the
// lines where layers stack, while far from every element the picture stays
// 0. Then it fades out towards the picture's edges, to exactly 0 in the outer
// 16 texels (a whole row of the encoder's 16-texel blocks, so no ringing
// reaches the edge): nothing is cut off by them, and in a window wider than
// 4:3 the bars beside the picture meet black. Its channels are capped softly,
// and it is scaled so that, with `under` added, it carries `light`. The
// overlay re-picks its layers at random several times a second, any of them
// or none: when every layer of a series carries the same light, the
// picture's brightness stays steady whatever the slots hold.
// Black in the outer 16 texels, rising to full from a tenth in.
void fadeEdges(Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const float u = (x + 0.5f) / p.width(), v = (y + 0.5f) / p.height();
            const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            p.at(x, y) = p.at(x, y) * smoothstep(0.032f, 0.1f, edge);
        }
}

struct LayerFinish {
    float light;       // mean of red, green and blue the layer carries
    float bloomShare;  // of the light besides `under`, what the bloom carries
    int bloomRadius;   // in texels
    float knee, cap;   // the soft cap of every channel
};

void finishLayer(Picture& p, const LayerFinish& finish, const Picture* under = nullptr) {
    const float bloomShare = finish.bloomShare;
    Picture bloom = p;
    bloom.blur(finish.bloomRadius);
    const float pieceMean = storedMean(p), bloomMean = storedMean(bloom);
    if (bloomMean > 0) p.addPicture(bloom, bloomShare / (1 - bloomShare) * pieceMean / bloomMean);
    fadeEdges(p);
    const Picture shape = p;
    const float target = finish.light - (under ? storedMean(*under) : 0.0f);
    float gain = 1;
    for (int pass = 0; pass < 8; ++pass) {
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const Rgb c = shape.at(x, y) * gain;
                p.at(x, y) = {softCap(c.r, finish.knee, finish.cap),
                              softCap(c.g, finish.knee, finish.cap),
                              softCap(c.b, finish.knee, finish.cap)};
            }
        const float now = storedMean(p);
        if (now > 0) gain *= target / now;
    }
    if (under) p.addPicture(*under);
}

// The light each overlay layer carries (mean of red, green and blue): two
// bold layers and six fine ones fill the screen at the close, and a layer
// picked or left empty moves the picture's brightness by at most this. Of a
// bold layer's light, the dusk under it carries a little under half.
const LayerFinish boldFinish{0.037f, 0.3f, 32, 0.35f, 0.55f};
const LayerFinish fineFinish{0.018f, 0.35f, 40, 0.25f, 0.42f};

// Bold layers for the two front slots: one element of the emblem each, all
// drawn round the same ring and horizon, so any of them together make a
// piece of the emblem and all of them the whole.
Picture boldShape(int index, const ArtFonts& fonts) {
    Picture p(512, 512);
    switch (index) {
    case 0:  // the ring, with a glow
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y);
            return emblemRing(x, y, 0.016f, cyan * 0.8f) +
                   cyan * (0.16f * gauss(r - emblemRadius, 0.035f));
        });
        break;
    case 1:  // the word
        p = emblemWord(fonts, 66, warmWhite * 0.6f, 1.0f);
        break;
    case 2:  // the horizon, bright
        paintOnScreen(p, [](float x, float y) {
            return horizonLine(x, y, 0.012f, amber * 0.85f) +
                   horizonLine(x, y, 0.004f, warmWhite * 0.4f) +
                   amber *
                       (0.12f * gauss(y - horizonY, 0.05f) * smoothstep(0.66f, 0.1f, std::fabs(x)));
        });
        break;
    case 3:  // the low sun on the horizon, cut by three dark bands
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y - horizonY), h = y - horizonY;
            float bands = 1;
            for (float b : {0.018f, 0.04f, 0.064f})
                bands *= smoothstep(0.004f, 0.008f, std::fabs(h - b));
            float disc = smoothstep(0.16f, 0.152f, r) * smoothstep(-0.004f, 0.004f, h) * bands;
            return mix(amber, warmWhite, smoothstep(0.0f, 0.15f, h)) * (0.55f * disc) +
                   amber * (0.3f * gauss(r - 0.16f, 0.06f) * smoothstep(-0.03f, 0.02f, h));
        });
        break;
    case 4:  // sixteen rays round the ring
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y), a = std::atan2(y, x);
            float step = 2 * pi<float> / 16;
            float across = std::fabs(std::remainder(a, step)) * r;
            float ray = stroke(across, 0.01f + 0.05f * (r - 0.34f));
            return cyan * (0.6f * ray * smoothstep(0.33f, 0.37f, r) * smoothstep(0.75f, 0.45f, r));
        });
        break;
    case 5:  // the Orchid halo
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y);
            return magenta * (0.55f * stroke(r - 0.345f, 0.01f) + 0.16f * gauss(r - 0.34f, 0.04f)) +
                   violet * (0.05f * gauss(r - 0.26f, 0.07f));
        });
        break;
    case 6:  // two arcs: Ember outside above, Ice inside below
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y);
            return amber * (0.85f * stroke(r - 0.36f, 0.02f) * smoothstep(0.0f, 0.06f, y) +
                            0.15f * gauss(r - 0.36f, 0.04f) * smoothstep(0.0f, 0.06f, y)) +
                   cyan * (0.85f * stroke(r - 0.24f, 0.02f) * smoothstep(0.0f, -0.06f, y) +
                           0.15f * gauss(r - 0.24f, 0.04f) * smoothstep(0.0f, -0.06f, y));
        });
        break;
    case 7:  // a dashed ring
        paintOnScreen(p, [](float x, float y) {
            float r = std::hypot(x, y), a = std::atan2(y, x);
            float dash = smoothstep(0.1f, 0.3f, std::cos(a * 24) + 0.2f);
            return warmWhite * (0.8f * dash * stroke(r - 0.42f, 0.02f)) +
                   warmWhite * (0.6f * dash * stroke(r - 0.48f, 0.01f));
        });
        break;
    case 8:  // eight sparks round the ring
        for (int i = 0; i < 8; ++i) {
            float a = pi<float> / 8 + i * pi<float> / 4;
            float sx = 0.36f * std::cos(a), sy = 0.36f * std::sin(a);
            paintOnScreen(p, [&](float x, float y) {
                float dx = x - sx, dy = y - sy;
                float core = gauss(std::hypot(dx, dy), 0.014f);
                float cross =
                    gauss(dx, 0.005f) * gauss(dy, 0.08f) + gauss(dy, 0.005f) * gauss(dx, 0.08f);
                return warmWhite * (0.6f * core + 0.5f * cross) +
                       amber * (0.25f * gauss(std::hypot(dx, dy), 0.05f));
            });
        }
        break;
    default:  // the whole emblem, bold: ring, horizon and word
        paintOnScreen(p, [](float x, float y) {
            return emblemRing(x, y, 0.012f, cyan * 0.7f) + horizonLine(x, y, 0.007f, amber * 0.75f);
        });
        p.addPicture(emblemWord(fonts, 66, warmWhite * 0.8f, 0.5f));
        break;
    }
    static const Picture dusk = [] {
        Picture d(512, 512);
        paintOnScreen(d, duskBehind);
        fadeEdges(d);
        return d;
    }();
    finishLayer(p, boldFinish, &dusk);
    return p;
}

// Fine layers for the six back slots: the thin pieces and patterns of the
// emblem, and two faint fills (the sky outside the ring, the floor under the
// horizon). They also flash over the fan before the close, where they must
// leave it visible: lines, small glows and fills well below the fan's own
// light. No line or gap is narrower than three pixels of a 1024 x 768 window,
// so nothing shimmers.
Picture fineShape(int index, const ArtFonts& fonts) {
    Picture p(512, 512);
    Random random = Random::linear(3000 + index);
    const float level = 0.5f;
    switch (index) {
    case 0:  // the floor grid below the horizon, in perspective
        paintOnScreen(p, [&](float x, float y) {
            float depth = horizonY - y;
            if (depth <= 0) return Rgb{};
            // Rows ever wider apart towards the viewer, the nearest at the
            // bottom; columns converging on the middle of the horizon.
            float row = std::sqrt(depth / 0.012f), rowLine = 0;
            float k = std::round(row);
            if (k >= 1) rowLine = stroke(depth - k * k * 0.012f, 0.005f);
            float spread = x / depth, column = std::round(spread / 0.8f) * 0.8f;
            float columnLine = stroke((spread - column) * depth, 0.005f);
            float fade = smoothstep(0.01f, 0.1f, depth) * smoothstep(0.7f, 0.3f, std::fabs(x));
            return cyan * (level * std::max(rowLine, columnLine) * fade);
        });
        break;
    case 1:  // stars above the horizon, outside the ring
        for (int i = 0; i < 400; ++i) {
            float x = random.range(0, 512), y = random.range(0, 512);
            float sx = (x / 512 - 0.5f) * screenAspect, sy = 0.5f - y / 512;
            if (std::hypot(sx, sy) < emblemRadius + 0.04f || sy < horizonY + 0.02f) continue;
            p.addSpot(x, y, random.range(2.0f, 3.2f),
                      mix(warmWhite, cyan, random.unit()) * random.range(0.4f, 0.9f));
        }
        break;
    case 2:  // clock ticks round the ring
        paintOnScreen(p, [&](float x, float y) {
            float r = std::hypot(x, y), a = std::atan2(y, x);
            float tick = stroke(std::remainder(a, 2 * pi<float> / 60) * r, 0.008f);
            float longTick = stroke(std::remainder(a, 2 * pi<float> / 12) * r, 0.014f);
            return warmWhite * (level * (tick * stroke(r - 0.34f, 0.03f) +
                                         longTick * stroke(r - 0.355f, 0.06f)));
        });
        break;
    case 3:  // rings going out
        paintOnScreen(p, [&](float x, float y) {
            float r = std::hypot(x, y), sum = 0;
            for (int i = 0; i < 5; ++i)
                sum += stroke(r - (0.38f + 0.055f * i), 0.005f) * (1 - i / 6.0f);
            return violet * (level * 1.2f * sum);
        });
        break;
    case 4:  // radial lines outside the ring
        paintOnScreen(p, [&](float x, float y) {
            float r = std::hypot(x, y), a = std::atan2(y, x);
            float line = stroke(std::remainder(a, 2 * pi<float> / 24) * r, 0.005f);
            return cyan * (level * line * smoothstep(0.32f, 0.36f, r) * smoothstep(0.8f, 0.5f, r));
        });
        break;
    case 5:  // ripples under the horizon
        paintOnScreen(p, [&](float x, float y) {
            float sum = 0;
            for (int w = 1; w <= 5; ++w)
                sum +=
                    stroke(y - horizonY + 0.028f * w - 0.006f * w * std::sin(x * (9 + 3 * w) + w),
                           0.006f) *
                    (1 - w * 0.12f);
            return mix(cyan, violet, 0.5f) *
                   (level * 1.4f * sum * smoothstep(0.66f, 0.2f, std::fabs(x)));
        });
        break;
    case 6:  // a coarse dot screen inside the ring, above the horizon
        paintOnScreen(p, [&](float x, float y) {
            float gx = x / 0.04f, gy = (y - horizonY) / 0.04f;
            float d = std::hypot(gx - std::round(gx), gy - std::round(gy)) * 0.04f;
            return violet * (level * 1.2f * smoothstep(0.012f, 0.009f, d) *
                             smoothstep(0.27f, 0.25f, std::hypot(x, y)) *
                             smoothstep(0.01f, 0.03f, y - horizonY));
        });
        break;
    case 7:  // the sky, filled: Ice high up going to Orchid near the horizon,
             // outside the ring, lit most just beyond it
        paintOnScreen(p, [&](float x, float y) {
            float h = y - horizonY, r = std::hypot(x, y);
            if (h <= 0) return Rgb{};
            float sky = smoothstep(0.0f, 0.03f, h) *
                        smoothstep(emblemRadius + 0.01f, emblemRadius + 0.05f, r) *
                        (0.35f + 0.65f * std::exp(-(r - emblemRadius) / 0.2f));
            return mix(magenta, cyan, smoothstep(0.0f, 0.4f, h)) * (0.3f * sky);
        });
        break;
    case 8:  // the floor, filled: violet under the horizon, the low sun's
             // reflection running down it in Ember
        paintOnScreen(p, [&](float x, float y) {
            float depth = horizonY - y;
            if (depth <= 0) return Rgb{};
            float floor = smoothstep(0.0f, 0.02f, depth) * std::exp(-depth / 0.25f) *
                          smoothstep(0.66f, 0.3f, std::fabs(x));
            float column = gauss(x, 0.05f + 0.25f * depth) * std::exp(-depth / 0.18f) *
                           smoothstep(0.0f, 0.015f, depth);
            return violet * (0.35f * floor) + mix(amber, magenta, 0.3f) * (0.45f * column);
        });
        break;
    default:  // the emblem alone: ring, horizon and word
        thinEmblem(p, fonts, 0.4f);
        break;
    }
    finishLayer(p, fineFinish);
    return p;
}

// ----------------------------------------------------- mesh materials ----

Picture brushedMetal(uint64_t seed, Rgb base, Rgb streak) {
    Picture p(256, 256);
    LatticeNoise coarse(8, seed);
    Random random = Random::linear(seed + 1);
    std::vector<float> rows(256);
    for (float& r : rows) r = random.unit();
    paint(p, [&](float u, float v) {
        int row = std::min(255, int((1 - v) * 256));
        float brush =
            0.75f + 0.25f * rows[row] + 0.1f * std::sin(u * 2 * pi<float> * 3 + rows[row] * 6);
        return mix(base, streak, coarse.fractal(u, v, 3)) * brush;
    });
    return p;
}

// Torus: Ember gold panels around the ring, two Ice bands along the tube, a
// Bone seam. The stack's one light sits above and behind the tori, so much of
// what the viewer sees is lit weakly: the gold is kept light to leave the tori
// some brightness there.
Picture ringTexture() {
    Picture p(256, 256);
    LatticeNoise noise(16, 4101);
    paint(p, [&](float u, float v) {
        float seam = std::max(gauss(u - 0.0f, 0.02f), gauss(u - 1.0f, 0.02f));
        float panel = std::fmod(u * 4, 1.0f);
        float groove = gauss(panel, 0.03f) + gauss(panel - 1, 0.03f);
        Rgb base = mix(Rgb{0.92f, 0.62f, 0.28f}, Rgb{1.0f, 0.86f, 0.58f}, noise.fractal(u, v, 3));
        float band = gauss(std::sin(v * 2 * pi<float>), 0.2f);
        return mix(base * (1 - 0.5f * groove), cyan, 0.9f * band) + warmWhite * (0.6f * seam);
    });
    return p;
}

Picture hullTexture() {  // riders: light hull, a warm stripe, panel lines
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        Rgb base{0.95f, 0.92f, 0.86f};
        float stripe = smoothstep(0.06f, 0.04f, std::fabs(u - 0.25f)) +
                       smoothstep(0.06f, 0.04f, std::fabs(u - 0.75f));
        float line =
            std::max(gauss(std::fmod(v * 6, 1.0f), 0.02f), gauss(std::fmod(u * 8, 1.0f), 0.015f));
        return mix(base, amber, std::min(stripe, 1.0f)) * (1 - 0.45f * line);
    });
    return p;
}

Picture canopyTexture() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        Rgb glass{0.06f, 0.22f, 0.42f};
        return glass + white * (0.8f * gauss(u - 0.3f, 0.05f) * v) + cyan * (0.5f * v);
    });
    return p;
}

Picture thrusterTexture() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f);
        return mix(Rgb{1.0f, 0.4f, 0.1f}, Rgb{1, 1, 0.9f}, std::exp(-r / 0.15f)) *
               (0.6f + 0.4f * v);
    });
    return p;
}

Picture panelTexture() {  // tower hub and vanes: light Ice plates with rivets, an Ember seam
    Picture p(256, 256);
    LatticeNoise noise(8, 4201);
    paint(p, [&](float u, float v) {
        float pu = std::fmod(u * 4, 1.0f), pv = std::fmod(v * 4, 1.0f);
        float seam = std::max(gauss(pu, 0.02f) + gauss(pu - 1, 0.02f),
                              gauss(pv, 0.02f) + gauss(pv - 1, 0.02f));
        float rivet = 0;
        for (float cu : {0.1f, 0.9f})
            for (float cv : {0.1f, 0.9f}) rivet += gauss(std::hypot(pu - cu, pv - cv), 0.025f);
        // Ice, blue-leaning: the light and the material are both yellowish
        // (see steel.jpg), so this comes out a little greener on screen.
        Rgb base = mix(Rgb{0.15f, 0.36f, 0.68f}, Rgb{0.24f, 0.45f, 0.72f}, noise.fractal(u, v, 4));
        return base * (1 - 0.7f * std::min(seam, 1.0f)) + warmWhite * (0.5f * rivet) +
               amber * (0.5f * gauss(pv - 0.5f, 0.03f));
    });
    return p;
}

Picture lampTexture() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        return mix(amber, warmWhite, smoothstep(0, 0.3f, edge));
    });
    return p;
}

// Fly-out blades: pale polished metal with orange edge lines. They slide out
// over a black background under the tower's yellowish light, so they must be
// light to read at all, and blue-leaning to come out white (see steel.jpg).
Picture bladeTexture() {
    Picture p(256, 256);
    LatticeNoise noise(8, 4301);
    paint(p, [&](float u, float v) {
        Rgb base = mix(Rgb{0.47f, 0.47f, 0.72f}, Rgb{0.6f, 0.58f, 0.77f}, noise.fractal(u, v, 4));
        float pv = std::fmod(v * 2, 1.0f);
        float edge = std::min(1.0f, gauss(pv - 0.1f, 0.03f) + gauss(pv - 0.9f, 0.03f));
        return mix(base, Rgb{1.0f, 0.42f, 0.16f}, edge);
    });
    return p;
}

// Fan, outer objects, the window frames: the environment map on stage 1 is
// multiplied into this, so the plate is a pale, faintly blue silver (the
// chrome shows the map) with a fine grid of darker seams. Below full white:
// the frames reflect the sun and the sky's light strips, which would clip.
Picture plateTexture() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float gu = std::fmod(u * 8, 1.0f), gv = std::fmod(v * 8, 1.0f);
        float line = std::max(gauss(gu - 0.5f, 0.03f), gauss(gv - 0.5f, 0.03f));
        return Rgb{0.72f, 0.76f, 0.84f} * (1 - 0.55f * line);
    });
    return p;
}

// Fan, inner objects: violet to magenta with sparkles, light enough that the
// environment map multiplied into it on stage 1 still shows.
Picture gemTexture() {
    Picture p(256, 256);
    Random random = Random::linear(4401);
    paint(p, [](float u, float v) { return mix(violet, magenta, v) * (0.7f + 0.3f * u); });
    for (int i = 0; i < 40; ++i)
        p.addSpot(random.range(0, 256), random.range(0, 256), random.range(0.8f, 2.5f),
                  white * 0.8f, true);
    return p;
}

// Fan, the gems' settings, centred on the gem: pale brushed silver, so the
// environment map multiplied into it makes chrome of the plates (the dusk
// and the horizon slide across them) round the dark gems, with a darker
// bezel ring round each gem and an inlaid Ice line near the plate's edge.
Picture settingTexture() {
    Picture p(256, 256);
    LatticeNoise noise(8, 4601);
    paint(p, [&](float u, float v) {
        float x = u - 0.5f, y = v - 0.5f, r = std::hypot(x, y);
        // Distance to the plate's outline with its corners cut (0.5 at the edge).
        float edge = std::max(std::max(std::fabs(x), std::fabs(y)),
                              (std::fabs(x) + std::fabs(y)) * 0.5f + 0.09f);
        Rgb silver = mix(Rgb{0.62f, 0.66f, 0.82f}, Rgb{0.78f, 0.80f, 0.94f},
                         noise.fractal(u * 4, v * 0.5f, 3));
        return mix(silver * (1 - 0.45f * gauss(r - 0.31f, 0.03f)), cyan,
                   0.8f * stroke(edge - 0.43f, 0.008f));
    });
    return p;
}

Picture skinTexture() {
    Picture p(256, 256);
    LatticeNoise noise(8, 4501);
    paint(p, [&](float u, float v) {
        return mix(Rgb{0.75f, 0.12f, 0.1f}, Rgb{0.55f, 0.7f, 0.15f},
                   noise.fractal(u, v, 4) * (1 - v));
    });
    return p;
}

Picture spiralTexture() {  // on black: black turns transparent on this mesh
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float x = u - 0.5f, y = v - 0.5f, r = std::hypot(x, y), a = std::atan2(y, x);
        float arm = std::pow(std::fabs(std::cos(a * 1 + std::log(r + 1e-3f) * 3.2f)), 6.0f);
        return mix(violet, warmWhite, std::exp(-r / 0.08f)) *
               ((arm * 0.8f + 0.2f) * std::exp(-r / 0.18f)) * smoothstep(0.5f, 0.42f, r);
    });
    return p;
}

Picture sparkTexture() {
    Picture p(256, 256);
    paint(p, [](float u, float v) {
        float x = u - 0.5f, y = v - 0.5f, r = std::hypot(x, y);
        float cross = gauss(x, 0.01f) * gauss(y, 0.4f) + gauss(y, 0.01f) * gauss(x, 0.4f);
        return warmWhite * ((std::exp(-r / 0.06f) + 0.6f * cross) * smoothstep(0.5f, 0.4f, r));
    });
    return p;
}

}  // namespace

Picture paintFlickerFrame(int index) { return filmFrame(index); }
Picture paintStreakProfile() { return streakProfile(); }
Picture paintEnvironmentMap() { return environmentMap(); }

std::vector<NamedPicture> paintEffectImages(const ArtFonts& fonts) {
    std::vector<NamedPicture> images;
    for (int i = 0; i < 10; ++i)
        images.push_back({"vi" + std::to_string(i) + ".jpg", filmFrame(i)});
    images.push_back({"fade.jpg", streakProfile()});
    images.push_back({"flo.jpg", titleFlash(fonts)});
    images.push_back({"astu.jpg", logoBanner(fonts)});
    images.push_back({"tekst.jpg", textLines(fonts)});
    images.push_back({"paskat.jpg", environmentMap()});
    for (int i = 0; i < 10; ++i)
        images.push_back({"f" + std::to_string(i) + ".jpg", boldShape(i, fonts)});
    for (int i = 0; i < 10; ++i)
        images.push_back({"s" + std::to_string(i) + ".jpg", fineShape(i, fonts)});
    return images;
}

std::vector<NamedPicture> paintMaterialImages() {
    std::vector<NamedPicture> images;
    images.push_back({"ring.jpg", ringTexture()});
    images.push_back({"hull.jpg", hullTexture()});
    images.push_back({"canopy.jpg", canopyTexture()});
    images.push_back({"thruster.jpg", thrusterTexture()});
    // The tower's textures lean blue: its light's yellowish colour is both the
    // light's and the material's, so blue comes out at 0.64 of red and green,
    // and neutral greys would turn olive.
    images.push_back(
        {"steel.jpg", brushedMetal(4001, {0.50f, 0.50f, 0.80f}, {0.72f, 0.70f, 1.0f})});
    images.push_back({"panel.jpg", panelTexture()});
    images.push_back({"lamp.jpg", lampTexture()});
    images.push_back({"blade.jpg", bladeTexture()});
    images.push_back({"plate.jpg", plateTexture()});
    images.push_back({"gem.jpg", gemTexture()});
    images.push_back({"setting.jpg", settingTexture()});
    images.push_back({"skin.jpg", skinTexture()});
    images.push_back({"spiral.jpg", spiralTexture()});
    images.push_back({"spark.jpg", sparkTexture()});
    return images;
}

Picture paintIcon(int size) {
    // The torus stack seen from a little above: three glowing rings, warm
    // over cool, on the show's night blue.
    Picture icon(size, size);
    const float centre = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / centre;
            icon.add(x, y,
                     mix(Rgb{0.06f, 0.09f, 0.22f}, Rgb{0.01f, 0.01f, 0.04f}, std::min(d, 1.0f)));
        }
    Picture glow(size, size);
    const Rgb colours[] = {{1.0f, 0.55f, 0.15f}, {0.95f, 0.35f, 0.45f}, {0.25f, 0.75f, 1.0f}};
    for (int ring = 0; ring < 3; ++ring) {
        const float cy = size * (0.34f + 0.16f * ring);
        const float rx = size * (0.36f - 0.05f * ring);
        const float ry = rx * 0.32f;
        const int steps = 180;
        for (int i = 0; i < steps; ++i) {
            const float a0 = 2 * pi<float> * i / steps;
            const float a1 = 2 * pi<float> * (i + 1) / steps;
            // The near half of each ring is brighter than the far half.
            const float near = 0.55f + 0.45f * std::sin(a0);
            const Rgb colour = colours[ring] * near;
            const float x0 = centre + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
            const float x1 = centre + rx * std::cos(a1), y1 = cy + ry * std::sin(a1);
            glow.addLine(x0, y0, x1, y1, size / 18.0f, colour * 0.5f, size / 40.0f);
            icon.addLine(x0, y0, x1, y1, size / 40.0f, colour, 1);
        }
    }
    glow.blur(std::max(1, size / 32));
    icon.addPicture(glow);
    return icon;
}
