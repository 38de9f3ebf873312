// A tracker module (MOD, XM, S3M, IT and the other formats libopenmpt reads)
// loaded from memory and rendered at the mix rate.
#pragma once

#include "sound/AudioSource.h"

#include <cstddef>
#include <memory>

struct openmpt_module;

class ModuleSong : public AudioSource {
public:
    // Null when the bytes are not a module libopenmpt can open. The bytes are
    // parsed at once and not referenced afterwards. With `loop` the song
    // repeats forever, otherwise it plays once.
    static std::unique_ptr<ModuleSong> load(const void* data, size_t size, int mixRate, bool loop);
    ~ModuleSong() override;
    ModuleSong(const ModuleSong&) = delete;
    ModuleSong& operator=(const ModuleSong&) = delete;

    int render(float* out, int frames) override;
    bool finished() const override { return ended; }
    void rewind() override;
    // Plays from the beginning up to the frame, dropping the samples:
    // libopenmpt's own seek only sets an approximate position.
    void seek(int64_t frame) override;
    int64_t position() const override { return rendered; }

private:
    ModuleSong(openmpt_module* module, int mixRate);

    openmpt_module* module;
    int mixRate;
    bool ended = false;
    int64_t rendered = 0;  // the sample frame the next render starts at
};
