// Sums the playing sources in float, clips to 16 bits, and keeps the mono
// history the spectrum analyser reads.
#include "sound/Mixer.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// SDL_LockAudio for the lifetime of a scope, when `take`. Harmless when no
// device is open.
class AudioLock {
public:
    // With `take` false no lock is taken, which lets a mixer that is not shared skip SDL entirely.
    explicit AudioLock(bool take) : taken(take) {
        if (taken) SDL_LockAudio();
    }
    ~AudioLock() {
        if (taken) SDL_UnlockAudio();
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    bool taken;
};

}  // namespace

Mixer::Mixer(int channelCount, bool shared)
    : shared(shared),
      channels(static_cast<size_t>(std::max(channelCount, 1)), nullptr),
      paused(channels.size(), false),
      sum(2 * blockFrames),
      scratch(2 * blockFrames),
      history(windowSize, 0.0f),
      schedule(static_cast<int>(channels.size())),
      spanSources(channels.size(), nullptr),
      spanStarts(channels.size(), 0) {}

void Mixer::playOnDevice(int framesPerSecond, int latencyFrames, Clock clock) {
    if (!clock)
        clock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    // The lock is held because mix, on the audio thread, reads both the clock and the schedule.
    AudioLock lock(shared);
    this->clock = std::move(clock);
    schedule.setDevice(framesPerSecond, latencyFrames);
}

bool Mixer::heardSeconds(const AudioSource* source, double& seconds) const {
    if (!source) return false;
    AudioLock lock(shared);
    if (!schedule.hasDevice()) return false;
    const auto playing = std::find(channels.begin(), channels.end(), source);
    if (playing == channels.end() || paused[static_cast<size_t>(playing - channels.begin())])
        return false;
    double frame = 0;
    // Without a span for the source, for instance right after start or seek, its own position
    // stands in; for example frame 88200 at 44100 frames a second gives 2 seconds.
    if (!schedule.heardPosition(source, clock(), frame))
        frame = static_cast<double>(source->position());
    seconds = frame / schedule.framesPerSecond();
    return true;
}

int Mixer::start(AudioSource* source, int channel) {
    if (!source) return -1;
    AudioLock lock(shared);
    // A source already on a channel stays where it is, whatever `channel` asks for, so one source
    // is never on two channels.
    auto playing = std::find(channels.begin(), channels.end(), source);
    if (playing != channels.end()) return static_cast<int>(playing - channels.begin());
    if (channel == -1) {
        auto freeChannel = std::find(channels.begin(), channels.end(), nullptr);
        if (freeChannel == channels.end()) return -1;
        channel = static_cast<int>(freeChannel - channels.begin());
    }
    // An explicit channel outside the range gives -1; a busy channel in range is overwritten, and
    // its former source simply stops being mixed.
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return -1;
    channels[static_cast<size_t>(channel)] = source;
    paused[static_cast<size_t>(channel)] = false;
    return channel;
}

void Mixer::stop(AudioSource* source) {
    if (!source) return;
    AudioLock lock(shared);
    // Every matching channel is cleared rather than only the first, and the pause flag is reset so
    // the next source on that channel plays.
    for (size_t c = 0; c < channels.size(); ++c) {
        if (channels[c] != source) continue;
        channels[c] = nullptr;
        paused[c] = false;
    }
}

int Mixer::channelOf(AudioSource* source) const {
    if (!source) return -1;
    AudioLock lock(shared);
    auto playing = std::find(channels.begin(), channels.end(), source);
    return playing == channels.end() ? -1 : static_cast<int>(playing - channels.begin());
}

bool Mixer::setPaused(int channel, bool pause) {
    // The range is checked before locking: the number of channels is set by the constructor and
    // never changes.
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return false;
    AudioLock lock(shared);
    paused[static_cast<size_t>(channel)] = pause;
    return true;
}

bool Mixer::isPaused(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return false;
    AudioLock lock(shared);
    return paused[static_cast<size_t>(channel)];
}

void Mixer::seek(AudioSource* source, int64_t frame) {
    if (!source) return;
    AudioLock lock(shared);
    source->seek(frame);
    // Spans recorded before the move would place the listener at the old position, so they are
    // dropped and heardSeconds uses the source's new position until the next mix hands frames
    // over.
    schedule.forget(source);
}

int64_t Mixer::positionOf(const AudioSource* source) const {
    if (!source) return 0;
    AudioLock lock(shared);
    return source->position();
}

void Mixer::mix(int16_t* out, int frames) {
    // What each channel plays in this hand-off, for the schedule; a source
    // that ends in it leaves its channel below, so keep it aside.
    const bool scheduled = schedule.hasDevice();
    if (scheduled) {
        // Sources and their start frames are captured before rendering; after it a source that
        // ended is already off its channel, so only this copy still names it for addSpan.
        schedule.beginBlock(clock(), frames);
        for (size_t c = 0; c < channels.size(); ++c) {
            spanSources[c] = paused[c] ? nullptr : channels[c];
            if (spanSources[c]) spanStarts[c] = spanSources[c]->position();
        }
    }
    while (frames > 0) {
        // Long requests are split into passes of at most blockFrames; for example 2500 frames run
        // as 1024, 1024 and 452.
        const int block = std::min(frames, blockFrames);
        const size_t values = 2 * static_cast<size_t>(block);
        std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(values), 0.0f);
        for (size_t c = 0; c < channels.size(); ++c) {
            AudioSource*& source = channels[c];
            if (!source || paused[c]) continue;
            const int got = source->render(scratch.data(), block);
            // Only the frames a source produced are added; the rest of the block keeps the zeros
            // from the fill, so a source that ends mid-block is followed by silence.
            for (size_t i = 0; i < 2 * static_cast<size_t>(got); ++i) sum[i] += scratch[i];
            if (got < block) source = nullptr;  // ended: free the channel
        }
        for (size_t i = 0; i < values; i += 2) {
            // Clipping happens before the volume, so the sum is bounded to full scale and the
            // scaled value never exceeds 32767 in magnitude.
            const float left = std::clamp(sum[i], -1.0f, 1.0f);
            const float right = std::clamp(sum[i + 1], -1.0f, 1.0f);
            // At full volume the samples are exactly those mixed.
            out[i] = static_cast<int16_t>(std::lrint(left * volume * 32767.0f));
            out[i + 1] = static_cast<int16_t>(std::lrint(right * volume * 32767.0f));
            // The history stores the clipped mix before the volume, averaged to mono, wrapping
            // after windowSize samples.
            history[historyPos] = 0.5f * (left + right);
            historyPos = (historyPos + 1) % history.size();
        }
        out += values;
        frames -= block;
    }
    if (!scheduled) return;
    // A span runs from the captured start to the current position, which for a source that ended
    // is where it stopped.
    for (size_t c = 0; c < channels.size(); ++c)
        if (spanSources[c])
            schedule.addSpan(static_cast<int>(c), spanSources[c], spanStarts[c],
                             spanSources[c]->position());
}

void Mixer::audioCallback(void* userdata, uint8_t* stream, int length) {
    // SDL holds its audio lock around this call.
    static_cast<Mixer*>(userdata)->mix(reinterpret_cast<int16_t*>(stream),
                                       length / static_cast<int>(2 * sizeof(int16_t)));
}

void Mixer::latestSamples(float* out) const {
    AudioLock lock(shared);
    // historyPos marks the oldest sample, so the tail from there is copied first and the head
    // after it; `out` must hold windowSize floats.
    const auto split = history.begin() + static_cast<std::ptrdiff_t>(historyPos);
    float* next = std::copy(split, history.end(), out);
    std::copy(history.begin(), split, next);
}

void Mixer::setVolume(float volume) {
    AudioLock lock(shared);
    // Values outside 0 to 1 are clamped rather than rejected.
    this->volume = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::getVolume() const {
    AudioLock lock(shared);
    return volume;
}
