#include "tools/trace/BeatTrace.h"

#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

BeatTrace::BeatTrace(int framesPerSecond)
    : clock(framesPerSecond), system(clock.createSoundSystem()), spectrum(bandCount, 0.0f) {
    system->setSpectrumEnabled(true);
}

BeatTrace::~BeatTrace() {
    if (music) system->stop(music);
    delete system;
    delete music;
}

bool BeatTrace::play(const std::vector<uint8_t>& bytes, const std::string& name) {
    FileData file(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
    music = system->load(&file);
    if (!music) return false;
    system->play(music);
    clock.start(system, 0);
    // The show's first frame measures no time: demo time, the music and the
    // beat stay where they start.
    clock.nextFrame(music, false);
    return true;
}

BeatTraceFrame BeatTrace::next() {
    // The show's stepped frame: the beat moves on by the clock's float step,
    // while the time given out is the music's, which the clock counts in whole
    // frames, so it does not drift from the music at any rate (a float sum of
    // 1/1000 s steps is a tenth of a second off by the end of the show).
    clock.nextFrame(music, false);
    const float dt = clock.frameStep();
    time = static_cast<float>(clock.musicSeconds());
    system->getSpectrum(spectrum.data(), bandCount);
    const float sum = showBeat.update(spectrum.data(), bandCount, dt);
    return {time, sum, showBeat.energy, showBeat.beat};
}
