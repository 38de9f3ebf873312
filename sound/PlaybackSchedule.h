// When the audio device plays what the mixer hands it, and so where a
// listener is in each source. Every block handed over starts playing where
// the block before it ends, but not before it was handed over and not later
// than the device's latency after that: a hand-off that comes a little late,
// with the block before still playing, changes nothing; one that comes after
// everything handed has been played (a starved or stalled device) starts
// playing at once. The first block starts one latency after its hand-off.
// For each block the schedule keeps, per channel, the source it played and
// that source's frames in it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class AudioSource;

class PlaybackSchedule {
public:
    // The latest blocks kept: more than a device holds at once.
    static constexpr int keptBlocks = 16;

    explicit PlaybackSchedule(int channelCount);

    // Output frames a second and the device's latency in frames (> 0 both);
    // nothing is scheduled before this is called.
    void setDevice(int framesPerSecond, int latencyFrames);
    bool hasDevice() const { return rate > 0; }
    int framesPerSecond() const { return rate; }

    // A block of `frames` output frames handed to the device at `handedAt`
    // seconds; the spans of its channels follow.
    void beginBlock(double handedAt, int frames);
    // In the block begun last, `source` played on `channel` from its frame
    // `from` up to `to`.
    void addSpan(int channel, const AudioSource* source, int64_t from, int64_t to);
    // `source` has been moved: the frames handed of it before are not where
    // it plays now, and are forgotten.
    void forget(const AudioSource* source);

    // Where a listener is in `source` at `now`, in its frames (fractional):
    // in the block playing then, or, while its next frames wait in blocks
    // not yet playing, the first of them; after the last frame handed, that
    // frame. False when no block kept holds the source.
    bool heardPosition(const AudioSource* source, double now, double& frame) const;

private:
    struct Span {
        const AudioSource* source = nullptr;
        int64_t from = 0;
        int64_t to = 0;
    };
    struct Block {
        double start = 0;  // seconds on the hand-off's clock
        double end = 0;
        std::vector<Span> spans;  // one per channel
        bool used = false;
    };
    const Span* spanOf(const Block& block, const AudioSource* source) const;

    int rate = 0;
    double latency = 0;  // seconds
    std::array<Block, keptBlocks> blocks;
    int newest = -1;  // index of the block begun last
};
