// TimelineStrip: the picture painted into memory when what it shows changes
// (the span, the keys, the loop, the size), uploaded into one texture and
// drawn with one rectangle a frame; the playhead is a second rectangle.
#include "demo/TimelineStrip.h"

#include <algorithm>
#include <cmath>

#include "demo/LookTracks.h"
#include "demo/LookValues.h"
#include "demo/ReferenceRun.h"
#include "demo/ShowBeat.h"
#include "demo/Timeline.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"

namespace {

constexpr uint32_t background = 0xB8000000u;
constexpr uint32_t cueLine = 0x90FFFFFFu;
constexpr uint32_t loopTint = 0x38FFD040u;
constexpr uint32_t loopLine = 0xFFFFD040u;
constexpr uint32_t beatColour = 0xD0E07A30u;
constexpr int sceneRows = 5;
constexpr int laneRows = 9;  // 8 for the lane and a gap

// A colour for each look value's lane, in the look values' order.
constexpr uint32_t laneColours[] = {0xFF7FD6FFu, 0xFFFF8FD0u, 0xFFB0FF70u, 0xFFFFE070u,
                                    0xFFA0A0FFu, 0xFFE8E8E8u, 0xFFFFA060u, 0xFF70FFD8u};

uint32_t sceneColour(int scene) {
    switch (scene) {
    case blobScene: return 0xFF2F8F7Fu;
    case torusStackScene: return 0xFF8A50C0u;
    case objectFanScene: return 0xFF3F78D0u;
    case segmentTowerScene: return 0xFFD08A30u;
    default: return 0xFF505050u;
    }
}

// `colour` with its alpha scaled by `share` (0 to 1).
uint32_t faded(uint32_t colour, double share) {
    // With share 0.35 an alpha of 255 becomes 89 (89.25 rounded); the colour channels stay as they
    // were.
    const uint32_t alpha = static_cast<uint32_t>(std::lround((colour >> 24) * share));
    return (std::min(alpha, 255u) << 24) | (colour & 0xFFFFFFu);
}

// `source` laid over `target`, both with straight alpha.
uint32_t over(uint32_t target, uint32_t source) {
    const double sa = (source >> 24) / 255.0;
    const double ta = (target >> 24) / 255.0;
    const double a = sa + ta * (1 - sa);
    // Both transparent: there is nothing to divide by, so the answer is transparent black.
    if (a <= 0) return 0;
    uint32_t out = static_cast<uint32_t>(std::lround(a * 255)) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double s = (source >> shift) & 0xFF;
        const double t = (target >> shift) & 0xFF;
        // Each channel weighted by its alpha and divided back by the result's, keeping straight
        // alpha; a source of alpha 0 leaves the target's channel as it was.
        const double c = (s * sa + t * ta * (1 - sa)) / a;
        out |= static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    }
    return out;
}

}  // namespace

// Maps start to end onto columns 0 to width-1, rounding: with start 0, end 99.5 and width 200,
// 49.75 seconds is 99.5, column 100. Times outside the span give columns outside the strip, which
// put ignores.
int TimelineStrip::columnOf(double seconds) const {
    if (end <= start || width < 2) return 0;
    return static_cast<int>(std::lround((seconds - start) / (end - start) * (width - 1)));
}

// The inverse of columnOf, with x clamped into the strip.
double TimelineStrip::momentAt(int x) const {
    if (width < 2) return start;
    const int column = std::clamp(x, 0, width - 1);
    return start + (end - start) * column / double(width - 1);
}

// top comes from the last draw, so this answers for where the strip was last drawn.
bool TimelineStrip::contains(int x, int y) const {
    return shown && width > 0 && x >= 0 && x < width && y >= top && y < top + height;
}

// Paints top to bottom: the scene band, a gap, one lane for each track with keys, then the beat at
// the bottom; every pixel goes over what is already there.
void TimelineStrip::paint(const ReferenceRun& run, const LookTracks& tracks, const Loop& loop) {
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background);
    auto put = [&](int x, int y, uint32_t colour) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        uint32_t& at = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + size_t(x)];
        at = over(at, colour);
    };
    auto column = [&](int x, int from, int to, uint32_t colour) {
        for (int y = from; y < to; ++y) put(x, y, colour);
    };

    // The scenes as the timeline runs them, and before its first switch the
    // one the show starts with.
    for (int x = 0; x < width; ++x) {
        // Before the first switch the band shows the scene of the reference run's starting state.
        const timeline::Row row = timeline::at(momentAt(x));
        column(x, 0, sceneRows, sceneColour(row.assigns ? row.scene : run.start().moment.scene));
    }

    // The beat over time: each column the largest beat of its frames, scaled
    // to the largest of the span.
    const int beatTop = sceneRows + 1 + laneRows * [&] {
        int lanes = 0;
        for (int i = 0; i < LookTracks::count(); ++i) lanes += !tracks.track(i).empty();
        return lanes;
    }();
    std::vector<float> beats(static_cast<size_t>(width), 0.0f);
    // Time is summed one step a frame in float, frame 0 at 0; frames outside the span are skipped.
    const float step = 1.0f / static_cast<float>(run.rate());
    float time = 0;
    for (int64_t frame = 0; frame <= run.lastFrame(); ++frame) {
        if (frame > 0) time += step;
        if (time < start || time > end) continue;
        float& most = beats[static_cast<size_t>(std::clamp(columnOf(time), 0, width - 1))];
        most = std::max(most, run.beatAfter(frame).beat);
    }
    // The floor keeps a span with no beat from dividing by zero.
    const float loudest = std::max(1e-6f, *std::max_element(beats.begin(), beats.end()));
    const int beatRows = height - beatTop;
    for (int x = 0; x < width; ++x) {
        // Bars grow up from the bottom edge: a column at the span's loudest fills all beatRows.
        const int rows = static_cast<int>(std::lround(beats[size_t(x)] / loudest * beatRows));
        column(x, height - rows, height, beatColour);
    }

    // One lane for each value with keys: its value as a faint area, its keys
    // as ticks.
    int laneTop = sceneRows + 1;
    for (int i = 0; i < LookTracks::count(); ++i) {
        const Track& track = tracks.track(i);
        if (track.empty()) continue;
        const LookValues::Entry& entry = LookValues::entries()[static_cast<size_t>(i)];
        // Lanes past the eighth take the colours again from the first.
        const uint32_t colour = laneColours[i % 8];
        const int laneHeight = laneRows - 1;
        for (int x = 0; x < width; ++x) {
            const double share = (tracks.valueAt(i, momentAt(x)) - entry.minimum) /
                                 double(entry.maximum - entry.minimum);
            // At least one row, so a value at its minimum still shows.
            const int rows = std::max(1, static_cast<int>(std::lround(share * laneHeight)));
            column(x, laneTop + laneHeight - rows, laneTop + laneHeight, faded(colour, 0.35));
        }
        for (const TrackKey& key : track.keys()) {
            // Keys are placed by their row turned into seconds, and only those inside the span are
            // ticked.
            const double at = tracks.secondsAt(key.row);
            if (at < start || at > end) continue;
            column(columnOf(at), laneTop, laneTop + laneHeight, colour);
        }
        laneTop += laneRows;
    }

    // The switches and cues, and the loop over everything.
    for (double cue : {timeline::torusStackStart, timeline::objectFanStart, timeline::captureTime,
                       double(timeline::slideStart)})
        if (cue >= start && cue <= end) column(columnOf(cue), 0, height, cueLine);
    // The tint marks the loop only while it is set but not looping; while it loops the strip spans
    // the loop itself.
    if (loop.in >= 0 && loop.out > loop.in && !loop.on) {
        const int in = columnOf(run.frameTime(loop.in));
        const int out = columnOf(run.frameTime(loop.out));
        for (int x = std::max(0, in); x <= std::min(width - 1, out); ++x)
            column(x, 0, height, loopTint);
    }
    for (int64_t mark : {loop.in, loop.out}) {
        if (mark < 0) continue;
        const int x = columnOf(run.frameTime(mark));
        column(x, 0, height, loopLine);
        // Each mark is two columns wide, the second inside the loop: in and in+1, out and out-1.
        column(x + (mark == loop.in ? 1 : -1), 0, height, loopLine);
    }
}

void TimelineStrip::draw(Engine& engine, int bottom, const ReferenceRun& run,
                         const LookTracks& tracks, const Loop& loop, double playhead) {
    if (!shown) return;
    const int across = engine.getWidth();
    int lanes = 0;
    for (int i = 0; i < LookTracks::count(); ++i) lanes += !tracks.track(i).empty();
    // The beat's 16 to 40 rows (a 720-pixel picture gives 30), the scene band and its gap, and 9
    // rows for each lane.
    const int tall = std::clamp(engine.getHeight() / 24, 16, 40) + sceneRows + 1 + laneRows * lanes;
    // The loop's stretch while it loops, otherwise the whole show.
    const bool looping = loop.on && loop.in >= 0 && loop.out > loop.in;
    const double from = looping ? run.frameTime(loop.in) : 0.0;
    const double to = looping ? run.frameTime(loop.out) : double(timeline::showEnd);

    // Painting and uploading happen only when the size, span, tracks' version or loop change, when
    // marked stale or with no texture; otherwise the last texture is drawn again.
    if (across != width || tall != height || from != start || to != end ||
        tracks.version() != tracksVersion || !(loop == painted) || stale || !image) {
        width = across;
        height = tall;
        start = from;
        end = to;
        tracksVersion = tracks.version();
        painted = loop;
        stale = false;
        // Too small to paint, nothing is drawn this frame.
        if (width < 2 || height < 1) return;
        paint(run, tracks, loop);
        // Texture sides rounded up to powers of two; only a width by height corner of it is used.
        const int textureWidth = nextPowerOfTwo(width);
        const int textureHeight = nextPowerOfTwo(height);
        if (!image || image->getTextureWidth() != textureWidth ||
            image->getTextureHeight() != textureHeight) {
            delete image;  // taken off the engine's list as it goes
            image = engine.createTexture(true, nullptr, textureWidth, textureHeight);
        }
        if (!image) return;
        // Cleared first so the unused margin of the texture stays transparent.
        if (uint32_t* texels = image->lock()) {
            // GL's rows run from the bottom.
            std::fill_n(texels, size_t(textureWidth) * size_t(textureHeight), 0u);
            // Picture row y goes to texture row height-1-y.
            for (int y = 0; y < height; ++y)
                std::copy_n(&pixels[size_t(y) * size_t(width)], width,
                            texels + size_t(height - 1 - y) * size_t(textureWidth));
            image->unlock();
        }
    }
    if (!image) return;
    // A one-texel opaque white texture, made once, stretched into the playhead.
    if (!white) {
        const uint32_t opaque = 0xFFFFFFFFu;
        white = engine.createTexture(true, &opaque, 1, 1);
    }
    // Kept for contains.
    top = bottom - height;

    const int stage = engine.getTextureStage();
    engine.pushRenderStates();
    engine.setTextureStage(0);
    engine.setTexture(nullptr);
    engine.setRenderState(RenderState::fill, RenderState::fillSolid);
    engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
    // Texture coordinates stop at the picture's share of the texture, 200 of 256 columns being
    // 0.78.
    image->drawRect(0, top, width, bottom, 0, 0, float(width) / image->getTextureWidth(),
                    float(height) / image->getTextureHeight());
    if (white && playhead >= start && playhead <= end) {
        const int x = columnOf(playhead);
        // A 2-pixel line, x-1 to x+1, at the playhead's column.
        white->drawRect(x - 1, top, x + 1, bottom, 0, 0, 1, 1);
    }
    engine.popRenderStates();
    engine.setTextureStage(stage);
}
