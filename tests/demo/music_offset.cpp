// music-offset RAW MUSIC [--every S] [--length S]: where in the music each
// stretch of what a listener heard comes from. RAW is the 16-bit stereo
// stream at 44.1 kHz that SDL's disk audio driver wrote while the show
// played; MUSIC is the music file, decoded here by the show's own decoder and
// mixed to 16 bits as the show's mixer does. For every stretch of LENGTH
// seconds (default 0.5) starting each S seconds of the stream (default 1) it
// prints the stream's time, the music's time the stretch matches and the
// normalised cross-correlation there and one sample either side (a sharp peak
// of 1 is the music itself); "silence" or "no match" otherwise. First it says
// where the first sound of the stream comes from.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/demo/ToolSupport.h"
#include "tests/support/FileBytes.h"

namespace {

constexpr int rate = 44100;

// Normalised cross-correlation of `count` stereo frames of a at i and b at j.
double correlation(const std::vector<int16_t>& a, size_t i, const std::vector<int16_t>& b, size_t j,
                   size_t count) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t k = 0; k < 2 * count; ++k) {
        const double x = a[2 * i + k], y = b[2 * j + k];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The music frame whose samples match the heard ones at `at` to within two
// steps for 32 frames, or -1.
long findMatch(const std::vector<int16_t>& heard, size_t at, const std::vector<int16_t>& music) {
    const size_t probe = 32;
    for (size_t j = 0; 2 * (j + probe) <= music.size(); ++j) {
        size_t k = 0;
        while (k < 2 * probe && std::abs(heard[2 * at + k] - music[2 * j + k]) <= 2) ++k;
        if (k == 2 * probe) return static_cast<long>(j);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: music-offset RAW MUSIC [--every S] [--length S]\n");
        return 1;
    }
    double every = 1, length = 0.5;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--every") == 0) every = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--length") == 0) length = std::atof(argv[i + 1]);
    }
    const std::vector<uint8_t> raw = readFileBytes(argv[1]);
    std::vector<int16_t> heard(raw.size() / 2);
    std::memcpy(heard.data(), raw.data(), heard.size() * 2);
    const std::vector<int16_t> music = decodeMusic(readFileBytes(argv[2]), rate);
    if (music.empty()) {
        std::fprintf(stderr, "music-offset: cannot decode \"%s\"\n", argv[2]);
        return 1;
    }
    const size_t frames = heard.size() / 2, window = static_cast<size_t>(length * rate);
    std::printf("heard %.3f s, music %.3f s\n", double(frames) / rate,
                double(music.size() / 2) / rate);
    size_t first = 0;
    while (first < frames && heard[2 * first] == 0 && heard[2 * first + 1] == 0) ++first;
    if (first < frames) {
        const long j = findMatch(heard, first, music);
        std::printf("first sound at %.4f s of the stream: ", double(first) / rate);
        if (j >= 0)
            std::printf("music at %.4f s\n", double(j) / rate);
        else
            std::printf("no match\n");
    }
    for (double t = 0; (t + length) * rate <= frames; t += every) {
        const size_t at = static_cast<size_t>(t * rate);
        bool silent = true;
        for (size_t k = 0; k < 2 * window && silent; ++k) silent = heard[2 * at + k] == 0;
        if (silent) {
            std::printf("%8.3f s: silence\n", t);
            continue;
        }
        // Start past any silence at the window's head, then match.
        size_t start = at;
        while (start < at + window && heard[2 * start] == 0 && heard[2 * start + 1] == 0) ++start;
        const long j = findMatch(heard, start, music);
        if (j < 0 || static_cast<size_t>(j) + window + 1 > music.size() / 2 || j < 1) {
            std::printf("%8.3f s: no match\n", t);
            continue;
        }
        const long m = j - static_cast<long>(start - at);
        const size_t count = window - (start - at);
        const size_t jj = static_cast<size_t>(j);
        std::printf(
            "%8.3f s: music at %8.3f s (stream minus music %+8.3f s), correlation %.4f "
            "(%.4f, %.4f one frame either side)\n",
            t, double(m) / rate, t - double(m) / rate, correlation(heard, start, music, jj, count),
            correlation(heard, start, music, jj - 1, count),
            correlation(heard, start, music, jj + 1, count));
    }
    return 0;
}
