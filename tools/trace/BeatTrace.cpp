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
    clock.nextFrame(0, false);
    return true;
}

BeatTraceFrame BeatTrace::next() {
    // The show's stepped frame: demo time grows by the clock's float step,
    // with the music mixed up to it.
    const float dt = clock.nextFrame(0, false);
    time += dt;
    system->getSpectrum(spectrum.data(), bandCount);
    const float sum = showBeat.update(spectrum.data(), bandCount, dt);
    return {time, sum, showBeat.energy, showBeat.beat};
}
