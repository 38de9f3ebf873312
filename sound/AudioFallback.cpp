// The one place that decides what happens without a sound card: the show
// keeps its timing by playing into SDL's dummy driver.
#include "sound/AudioFallback.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool startAndOpen(SDL_AudioSpec* wanted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (SDL_OpenAudio(wanted, nullptr) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

} // namespace

bool openAudioWithFallback(SDL_AudioSpec* wanted) {
    if (startAndOpen(wanted)) return true;

    // SDL 1.2 offers its dummy driver only when SDL_AUDIODRIVER names it, so
    // set the variable for the retry and put the caller's value back after.
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const bool hadPrevious = previous != nullptr;
    const std::string saved = hadPrevious ? previous : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = startAndOpen(wanted);
    if (hadPrevious)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    if (opened)
        std::fprintf(stderr, "sound: no audio device, playing silently\n");
    else
        std::fprintf(stderr, "sound: no audio device, sound is off\n");
    return opened;
}
