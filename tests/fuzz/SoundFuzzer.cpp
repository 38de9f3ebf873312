// libFuzzer target for the sound layer's two loaders. The first byte
// chooses: odd for a module (FMUSIC_LoadSongEx), even for an MPEG stream
// (FSOUND_Stream_Open); whatever opens plays for a short offline mix, so the
// decoders run over the first part of the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/SoundLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t* body = data + 1;
    const int length = static_cast<int>(size - 1);
    // A layer per input: the layer keeps every song until it closes.
    FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME);
    if (!FSOUND_Init(44100, 8, 0)) return 0;
    std::vector<int16_t> mix(2 * 4096);
    if (data[0] & 1) {
        if (ModuleSong* song = FMUSIC_LoadSongEx(body, 0, length, FSOUND_LOADMEMORY, nullptr, 0)) {
            FMUSIC_PlaySong(song);
            for (int block = 0; block < 4; ++block) FSOUND_Render(mix.data(), 4096);
        }
    } else {
        if (MpegStream* stream = FSOUND_Stream_Open(body, FSOUND_LOADMEMORY, 0, length)) {
            FSOUND_Stream_Play(FSOUND_FREE, stream);
            for (int block = 0; block < 4; ++block) FSOUND_Render(mix.data(), 4096);
            FSOUND_Stream_Close(stream);
        }
    }
    FSOUND_Close();
    return 0;
}
