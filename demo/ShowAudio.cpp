// ShowAudio: the music follows the show; the volume follows the keys.
#include "demo/ShowAudio.h"

#include <algorithm>

#include "clock/ShowClock.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

ShowAudio::~ShowAudio() { stop(); }

void ShowAudio::start(ShowClock& clock) {
    soundSystem = clock.createSoundSystem();
    soundSystem->setSpectrumEnabled(true);
    setCurrentSoundSystem(soundSystem);
    applyVolume();
}

void ShowAudio::setMusic(Music* fresh) {
    if (playing) playing->stop();
    delete playing;
    playing = fresh;
    if (!playing) return;
    // Started paused: the music sounds from the show's start, not its own.
    playing->play();
    playing->setPaused(true);
    musicPaused = true;
}

void ShowAudio::setVolume(int percent) {
    volumePercent = std::clamp(percent, 0, 100);
    muted = false;
    applyVolume();
}

void ShowAudio::setMuted(bool on) {
    muted = on;
    applyVolume();
}

void ShowAudio::applyVolume() {
    if (!soundSystem) return;
    // The amplitude follows the square of the percentage, so that the steps
    // at the top are not all but inaudible: 50 % is 12 dB down, 10 % 40 dB.
    const float level = static_cast<float>(volumePercent) / 100.0f;
    soundSystem->setVolume(muted ? 0.0f : level * level);
}

void ShowAudio::followPause(bool paused, bool always) {
    if (!playing || (paused == musicPaused && !always)) return;
    playing->setPaused(paused);
    musicPaused = paused;
}

const float* ShowAudio::readSpectrum() {
    if (soundSystem) soundSystem->getSpectrum(spectrum, ShowBeat::bandCount);
    return spectrum;
}

void ShowAudio::stop() {
    if (playing) playing->stop();
    if (soundSystem && currentSoundSystem() == soundSystem) setCurrentSoundSystem(nullptr);
    delete soundSystem;
    soundSystem = nullptr;
    delete playing;
    playing = nullptr;
}
