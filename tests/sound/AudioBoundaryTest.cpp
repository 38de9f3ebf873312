// Only sound/ talks to the audio libraries and the sound layer: everything
// else goes through SoundSystem and Music.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/SourceScanner.h"

namespace {

TEST(AudioBoundary, NoAudioCallsOutsideTheSoundFolder) {
    const char* folders[] = {"math",    "engine", "resources", "geometry", "clock", "effects",
                             "overlay", "demo",   "picture",   "capture",  "tools", "examples"};
    const char* markers[] = {"mpg123",        "openmpt",        "kiss_fft", "SDL_OpenAudio",
                             "SDL_LockAudio", "SDL_PauseAudio", "FSOUND_",  "FMUSIC_"};
    for (const char* folder : folders) {
        for (const SourceFile& file : scanSources(folder)) {
            for (const char* marker : markers)
                EXPECT_EQ(file.text.find(marker), std::string::npos)
                    << file.path << " uses " << marker;
        }
    }
}

}  // namespace
