// The one place that decides what happens without a sound card: the show
// keeps its timing by playing into SDL's dummy driver.
#include "sound/AudioFallback.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// ALSA writes several lines of its own to standard error when a machine has no
// sound card, before SDL gives up on it. The fallback below says the one line
// that matters, so ALSA's error handler is made silent while SDL probes. The
// library is reached by name, as SDL itself loads it, so nothing here needs
// ALSA to build or to be installed.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
public:
    QuietAlsa() {
        library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!library) library = dlopen("libasound.so.2", RTLD_LAZY);
        if (library)
            setHandler =
                reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(silentAlsaError);
    }
    ~QuietAlsa() {
        if (setHandler) setHandler(nullptr);  // ALSA's default handler again
        if (library) dlclose(library);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* library = nullptr;
    AlsaSetErrorHandler setHandler = nullptr;
};

bool startAndOpen(SDL_AudioSpec* wanted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (SDL_OpenAudio(wanted, nullptr) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

bool openAudioWithFallback(SDL_AudioSpec* wanted) {
    {
        QuietAlsa quiet;
        if (startAndOpen(wanted)) return true;
    }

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
