// video-report FILE [--start S] [--music MP3] [--event T]... [--frames FIRST COUNT]
//              [--sound-out RAW]: what a captured video holds, for checking a
// capture by hand. Prints the streams, the frame count and the lengths of
// picture and sound, a digest of every decoded picture (two captures that
// decode alike have the same digest) and, for each event time T (demo time;
// the file starts at S, default 0), the sharpest picture change and the
// sharpest rise of the sound within a quarter second of T; with --music, the
// same rise in the music file, to show the sound's offset. --frames prints a
// digest of COUNT frames from FIRST, one built from each frame's own digest,
// so a range cut from one file compares with the whole of another; with
// --sound-out, the decoded sound of those frames' time goes to RAW as 16-bit
// mono.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/capture/VideoFile.h"

namespace {

double level(const std::vector<float>& sound, size_t from, size_t count);

// The onset of the sharpest rise of the sound within a quarter second of `at`
// (seconds into the track): the first 5 ms window whose level is at least a
// quarter of the largest rise over the 100 ms before it.
double soundRise(const std::vector<float>& sound, int sampleRate, double at, double& strength) {
    const size_t window = static_cast<size_t>(sampleRate) / 200;
    const size_t before = static_cast<size_t>(sampleRate) / 10;
    const double rate = sampleRate;
    std::vector<std::pair<size_t, double>> ratios;
    strength = 0;
    for (size_t s = size_t(std::max(0.0, at - 0.25) * rate);
         s < size_t((at + 0.25) * rate) && s + window < sound.size(); s += window / 5) {
        if (s < before) continue;
        const double r = level(sound, s, window) / (level(sound, s - before, before) + 1e-4);
        ratios.push_back({s, r});
        strength = std::max(strength, r);
    }
    for (const auto& entry : ratios)
        if (entry.second >= strength / 4) return double(entry.first) / rate;
    return 0;
}

double level(const std::vector<float>& sound, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < sound.size(); ++i)
        sum += double(sound[i]) * sound[i];
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: video-report FILE [--start S] [--music MP3] [--event T]...\n");
        return 1;
    }
    double start = 0;
    std::vector<double> events;
    std::string musicPath, soundOut;
    long first = -1, count = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--start") == 0) start = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--event") == 0) events.push_back(std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--music") == 0) musicPath = argv[i + 1];
        if (std::strcmp(argv[i], "--sound-out") == 0) soundOut = argv[i + 1];
        if (std::strcmp(argv[i], "--frames") == 0 && i + 2 < argc) {
            first = std::atol(argv[i + 1]);
            count = std::atol(argv[++i + 1]);
        }
    }
    const VideoFile file = readVideoFile(argv[1], false);
    if (!file.error.empty()) {
        std::fprintf(stderr, "video-report: %s\n", file.error.c_str());
        return 1;
    }
    const double fps = file.frameRate;
    std::printf("container %s, index at front: %s\n", file.container.c_str(),
                file.indexAtFront ? "yes" : "no");
    std::printf("video %s %dx%d %s, range %s, matrix %s, %.3f fps\n", file.videoCodec.c_str(),
                file.width, file.height, file.pixelFormat.c_str(), file.colourRange.c_str(),
                file.colourSpace.c_str(), fps);
    std::printf("audio %s %d Hz, %d channels, %lld bit/s\n", file.audioCodec.c_str(),
                file.sampleRate, file.channels, static_cast<long long>(file.audioBitRate));
    std::printf(
        "frames %d = %.3f s; decoded sound %.3f s; streams: video %.3f s, sound %.3f s; "
        "container %.3f s\n",
        file.frames, file.frames / fps,
        file.sampleRate ? double(file.sound.size()) / file.sampleRate : 0, file.videoStreamDuration,
        file.audioStreamDuration, file.duration);
    std::printf("digest %016llx\n", static_cast<unsigned long long>(file.digest));
    if (first >= 0) {
        uint64_t range = 14695981039346656037ull;
        long counted = 0;
        for (long k = first; k < first + count && k < file.frames; ++k, ++counted)
            for (int shift = 0; shift < 64; shift += 8)
                range =
                    (range ^ ((file.frameDigests[size_t(k)] >> shift) & 0xFF)) * 1099511628211ull;
        std::printf("frames %ld to %ld: %ld frames, digest %016llx\n", first, first + count - 1,
                    counted, static_cast<unsigned long long>(range));
        if (!soundOut.empty() && file.sampleRate > 0) {
            const size_t from = size_t(std::llround(first / fps * file.sampleRate));
            const size_t to = std::min(
                file.sound.size(), size_t(std::llround((first + count) / fps * file.sampleRate)));
            std::FILE* out = std::fopen(soundOut.c_str(), "wb");
            for (size_t i = from; out && i < to; ++i) {
                const int16_t s =
                    int16_t(std::lrint(std::clamp(file.sound[i], -1.0f, 1.0f) * 32767));
                std::fwrite(&s, 2, 1, out);
            }
            if (out) std::fclose(out);
        }
    }

    VideoFile music;
    if (!musicPath.empty()) music = readVideoFile(musicPath, false);
    for (double event : events) {
        const double at = event - start;
        int cut = -1;
        double largest = -1;
        for (int k = std::max(1, int((at - 0.25) * fps));
             k <= int((at + 0.25) * fps) && k < file.frames; ++k) {
            if (file.change[size_t(k)] > largest) {
                largest = file.change[size_t(k)];
                cut = k;
            }
        }
        double ratio = 0;
        const double soundTime = soundRise(file.sound, file.sampleRate, at, ratio);
        const double pictureTime = cut / fps;
        std::printf(
            "event %.3f s: picture changes at frame %d (%.3f s in the file, change %.1f), "
            "sound rises at %.4f s (x%.1f): %+.1f ms, %+.2f frames\n",
            event, cut, pictureTime, largest, soundTime, ratio, 1000 * (soundTime - pictureTime),
            (soundTime - pictureTime) * fps);
        if (!music.sound.empty()) {
            double strength = 0;
            const double musicTime = soundRise(music.sound, music.sampleRate, event, strength);
            std::printf(
                "  the same rise in the music file at %.4f s: the file's sound is %+.1f ms "
                "from the music's\n",
                musicTime, 1000 * (soundTime + start - musicTime));
        }
    }
    return 0;
}
