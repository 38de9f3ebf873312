// The show's sound: the sound system its clock makes, the music playing on
// it, the volume and mute, the music paused and resumed with the show and
// moved with its jumps, and the spectrum the beat is read from.
#pragma once

#include <cstdint>

#include "demo/ShowBeat.h"

class Music;
class ShowClock;
class SoundSystem;

class ShowAudio {
public:
    ShowAudio() = default;
    ~ShowAudio();
    ShowAudio(const ShowAudio&) = delete;
    ShowAudio& operator=(const ShowAudio&) = delete;

    // A sound system from the clock, with the spectrum on, made current, at
    // the volume set so far.
    void start(ShowClock& clock);
    SoundSystem* system() const { return soundSystem; }
    // Takes `fresh` as the show's music in place of any before (null for
    // none): playing from its beginning, paused until the show says otherwise.
    void setMusic(Music* fresh);
    Music* music() const { return playing; }

    // The music's volume in percent (0 to 100); the spectrum, and so the
    // picture, is read before the volume.
    void setVolume(int percent);
    int volume() const { return volumePercent; }
    void setMuted(bool on);
    bool isMuted() const { return muted; }

    // The music paused or playing with the show; `always` sets it even when
    // it should be as it is (after a jump).
    void followPause(bool paused, bool always);
    // The spectrum of what plays now, one band sum per frame.
    const float* readSpectrum();

    // Stops the music and deletes it and the sound system.
    void stop();

private:
    // Hands the volume and mute to the sound system.
    void applyVolume();

    SoundSystem* soundSystem = nullptr;
    Music* playing = nullptr;
    int volumePercent = 100;
    bool muted = false;
    bool musicPaused = false;
    float spectrum[ShowBeat::bandCount] = {};
};
