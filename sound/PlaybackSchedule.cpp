// PlaybackSchedule: a ring of the latest blocks with their playing times.
#include "sound/PlaybackSchedule.h"

#include <algorithm>
#include <limits>

PlaybackSchedule::PlaybackSchedule(int channelCount) {
    // Each block gets one span slot per channel, and still one slot when channelCount is zero or
    // negative.
    for (Block& block : blocks) block.spans.resize(static_cast<size_t>(std::max(channelCount, 1)));
}

void PlaybackSchedule::setDevice(int framesPerSecond, int latencyFrames) {
    rate = framesPerSecond;
    latency = static_cast<double>(latencyFrames) / framesPerSecond;
    // Start times from the old device no longer apply, so every kept block is dropped and the next
    // beginBlock starts afresh.
    for (Block& block : blocks) block.used = false;
    newest = -1;
}

void PlaybackSchedule::beginBlock(double handedAt, int frames) {
    if (rate <= 0) return;
    // With no earlier block, previousEnd is the largest double, so the clamp below puts the first
    // block one latency after its hand-off.
    const double previousEnd =
        newest >= 0 ? blocks[static_cast<size_t>(newest)].end : std::numeric_limits<double>::max();
    newest = (newest + 1) % keptBlocks;
    Block& block = blocks[static_cast<size_t>(newest)];
    // Example with latency 0.01 s and handedAt 5.0: a previous end of 5.004 gives start 5.004; 4.9
    // (a starved device) gives 5.0; 5.5 gives 5.01.
    block.start = std::clamp(previousEnd, handedAt, handedAt + latency);
    block.end = block.start + static_cast<double>(frames) / rate;
    block.used = true;
    // The slot reused in the ring is cleared, so a channel with no addSpan in this block holds no
    // source.
    for (Span& span : block.spans) span = Span();
}

void PlaybackSchedule::addSpan(int channel, const AudioSource* source, int64_t from, int64_t to) {
    if (newest < 0 || channel < 0) return;
    std::vector<Span>& spans = blocks[static_cast<size_t>(newest)].spans;
    if (static_cast<size_t>(channel) < spans.size())
        spans[static_cast<size_t>(channel)] = Span{source, from, to};
}

void PlaybackSchedule::forget(const AudioSource* source) {
    for (Block& block : blocks)
        for (Span& span : block.spans)
            if (span.source == source) span = Span();
}

const PlaybackSchedule::Span* PlaybackSchedule::spanOf(const Block& block,
                                                       const AudioSource* source) const {
    if (!block.used) return nullptr;
    for (const Span& span : block.spans)
        if (span.source == source) return &span;
    return nullptr;
}

bool PlaybackSchedule::heardPosition(const AudioSource* source, double now, double& frame) const {
    if (newest < 0 || !source) return false;
    // Newest first: the blocks still waiting to play, then the one playing.
    const Span* waiting = nullptr;
    for (int age = 0; age < keptBlocks; ++age) {
        const Block& block = blocks[static_cast<size_t>((newest - age + keptBlocks) % keptBlocks)];
        if (!block.used) break;
        const Span* span = spanOf(block, source);
        // Blocks not yet playing only record the span; walking back overwrites it, so it ends as
        // the earliest waiting one.
        if (block.start > now) {
            if (span) waiting = span;
            continue;
        }
        if (span) {
            // Example at rate 48000: block started 0.01 s ago, span 1000 to 2024, gives frame
            // 1480; once played passes 1024 it stays at 2024.
            const double played = (now - block.start) * rate;
            frame = static_cast<double>(span->from) +
                    std::min(played, static_cast<double>(span->to - span->from));
        } else if (waiting) {
            frame = static_cast<double>(waiting->from);
        } else {
            return false;
        }
        return true;
    }
    // Reached when every kept block is still waiting or the walk hit an unused slot before finding
    // the playing one.
    if (!waiting) return false;
    frame = static_cast<double>(waiting->from);
    return true;
}
