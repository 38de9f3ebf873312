/*
 * Builds the sound tests' inputs as bytes in memory. A mono 16-bit PCM WAV writer fills in the
 * header and one sample per frame from a per-frame function, which the sine and exponential-sweep
 * generators supply. mp3FromWav writes such a WAV into the temporary folder, runs lame on it and
 * reads back the result, giving empty bytes when the command fails. squareWaveModule lays out a
 * tracker module byte by byte, and two small readers find the loudest band and an MPEG header's
 * sample rate. Multi-byte fields are little-endian, except the module's, which are big-endian.
 */
#include "SoundFixtures.h"

#include <cmath>

#include "math/Pi.h"
#include "tests/support/FileBytes.h"

namespace {

void put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put16BigEndian(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// A mono WAV of `frames` samples of `value(n)`, each from -1 to 1.
template <typename Value>
std::vector<uint8_t> monoWav(uint32_t frames, int sampleRate, Value value) {
    std::vector<uint8_t> wav;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8
    // for the data chunk header, then 2 per frame; 1000 frames give 2036.
    put32(wav, 36 + 2 * frames);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, static_cast<uint32_t>(sampleRate));
    put32(wav, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    put16(wav, 2);                                      // bytes per frame
    put16(wav, 16);                                     // bits per sample
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put32(wav, 2 * frames);
    for (uint32_t n = 0; n < frames; ++n)
        put16(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(value(n) * 32767.0))));
    return wav;
}

}  // namespace

std::vector<uint8_t> sineWav(double frequency, double seconds, int sampleRate, double amplitude) {
    return monoWav(static_cast<uint32_t>(seconds * sampleRate), sampleRate, [&](uint32_t n) {
        return amplitude * std::sin(2.0 * pi<double> * frequency * n / sampleRate);
    });
}

std::vector<uint8_t> sweepWav(double from, double to, double seconds, int sampleRate,
                              double amplitude) {
    // The phase of an exponential sweep: the integral of from * (to/from)^(t/seconds).
    const double k = std::log(to / from) / seconds;
    // k is the log growth per second, so the instantaneous frequency from·e^(kt) starts at `from`
    // and reaches `to` after `seconds`; `from` and `to` must be positive and differ for k to be
    // usable.
    return monoWav(static_cast<uint32_t>(seconds * sampleRate), sampleRate, [&](uint32_t n) {
        const double t = static_cast<double>(n) / sampleRate;
        return amplitude * std::sin(2.0 * pi<double> * from * (std::exp(k * t) - 1) / k);
    });
}

std::vector<uint8_t> mp3FromWav(const TemporaryFolder& folder, const std::vector<uint8_t>& wav) {
    folder.write("input.wav", wav);
    if (!folder.run("lame --quiet -b 128 input.wav output.mp3")) return {};
    return readFileBytes(folder.file("output.mp3"));
}

std::vector<uint8_t> sineMp3(const TemporaryFolder& folder, double frequency, double seconds,
                             int sampleRate, double amplitude) {
    return mp3FromWav(folder, sineWav(frequency, seconds, sampleRate, amplitude));
}

std::vector<uint8_t> squareWaveModule() {
    // The 20-byte title stays zero-padded; only its six letters are copied, without a terminator.
    std::vector<uint8_t> mod(20, 0);  // title
    const char title[] = "square";
    std::copy(title, title + 6, mod.begin());

    const unsigned sampleWords = 32;  // 64 bytes: two cycles of 32
    // 31 sample headers of 30 bytes each; only the first is used, and the others keep length 0 and
    // loop length 1.
    for (int sample = 0; sample < 31; ++sample) {
        std::vector<uint8_t> header(22, 0);  // name
        mod.insert(mod.end(), header.begin(), header.end());
        const bool used = sample == 0;
        put16BigEndian(mod, used ? sampleWords : 0);  // length in words
        mod.push_back(0);                             // finetune
        mod.push_back(used ? 64 : 0);                 // volume
        put16BigEndian(mod, 0);                       // loop start
        put16BigEndian(mod, used ? sampleWords : 1);  // loop length
    }
    mod.push_back(1);                 // song length: one order
    mod.push_back(127);               // restart position (unused)
    // All 128 order entries are zero, so the single order plays pattern 0.
    mod.resize(mod.size() + 128, 0);  // order table: pattern 0
    mod.insert(mod.end(), {'M', '.', 'K', '.'});

    // 64 rows × 4 channels × 4 bytes; only row 0, channel 1 is set. With sample 1 and period 428
    // (0x1AC), the cell is 0x01 0xAC 0x10 0x00 with no effect.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const unsigned period = 428;  // C-2
    const unsigned sample = 1;
    pattern[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
    pattern[1] = static_cast<uint8_t>(period & 0xFF);
    pattern[2] = static_cast<uint8_t>((sample & 0x0F) << 4);
    pattern[3] = 0;
    mod.insert(mod.end(), pattern.begin(), pattern.end());

    // Sixteen bytes of +100 then sixteen of -100 alternate, giving two 32-byte cycles in the 64
    // bytes.
    for (unsigned i = 0; i < 2 * sampleWords; ++i)
        mod.push_back(static_cast<uint8_t>((i / 16) % 2 ? -100 : 100));
    return mod;
}

int loudestBand(const float* bands, int count) {
    int loudest = 0;
    // Ties keep the lower index; a count of 0 or 1 returns 0.
    for (int i = 1; i < count; ++i)
        if (bands[i] > bands[loudest]) loudest = i;
    return loudest;
}

int mpegSampleRate(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    // Skip an ID3v2 tag: 10-byte header, then a 28-bit syncsafe size.
    if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        at = 10 + ((bytes[6] & 0x7Fu) << 21 | (bytes[7] & 0x7Fu) << 14 | (bytes[8] & 0x7Fu) << 7 |
                   (bytes[9] & 0x7Fu));
    for (; at + 4 <= bytes.size(); ++at) {
        if (bytes[at] != 0xFF || (bytes[at + 1] & 0xE0) != 0xE0) continue;
        const int version = (bytes[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int index = (bytes[at + 2] >> 2) & 3;
        static const int mpeg1[3] = {44100, 48000, 32000};
        // Rate index 3 and version 1 are reserved, so such a sync is taken as a false match and
        // the scan goes on.
        if (index == 3 || version == 1) continue;
        // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: version 2 with index 1 gives
        // 24000.
        const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
        return mpeg1[index] / divisor;
    }
    return 0;
}
