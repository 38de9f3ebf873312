// Only sound/ talks to the audio libraries and the sound layer: everything
// else goes through SoundSystem and Music.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(AudioBoundary, NoAudioCallsOutsideTheSoundFolder) {
    const char* folders[] = {"engine",  "resources", "geometry", "effects",
                             "overlay", "demo",      "tools",    "examples"};
    const char* markers[] = {"mpg123",        "openmpt",        "kiss_fft", "SDL_OpenAudio",
                             "SDL_LockAudio", "SDL_PauseAudio", "FSOUND_",  "FMUSIC_"};
    namespace fs = std::filesystem;
    for (const char* folder : folders) {
        const fs::path root = fs::path(DOZIVI_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(entry.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            for (const char* marker : markers)
                EXPECT_EQ(text.find(marker), std::string::npos)
                    << entry.path() << " uses " << marker;
        }
    }
}

}  // namespace
