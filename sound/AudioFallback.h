// Opening the audio device, with a fallback for machines without a sound card.
#pragma once

#include <SDL/SDL.h>

// Starts SDL's audio subsystem and opens the device with exactly `wanted`
// (SDL converts to the hardware's format). When that fails, restarts the
// subsystem on SDL's "dummy" driver, which consumes samples at real-time pace
// without a sound card, and says so in one line. False only when even that
// fails; the audio subsystem is then shut down again.
bool openAudioWithFallback(SDL_AudioSpec* wanted);
