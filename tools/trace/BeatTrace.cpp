#include "tools/trace/BeatTrace.h"

#include <algorithm>
#include <cmath>

#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

BeatTrace::BeatTrace(int framesPerSecond)
    : system(createOfflineSoundSystem(mixRate, true)),
      spectrum(bandCount, 0.0f),
      rate(framesPerSecond),
      frameTime(1.0f / static_cast<float>(framesPerSecond)) {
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
    return true;
}

BeatTraceFrame BeatTrace::next() {
    // The show's stepped frame: the beat moves on by the float frame time,
    // while the time given out and the music position count whole frames, so
    // neither drifts from the music at any rate (a float sum of 1/1000 s
    // steps is a tenth of a second off by the end of the show).
    ++frames;
    time = static_cast<float>(static_cast<double>(frames) / rate);
    const int64_t target = std::llround(static_cast<double>(frames) / rate * mixRate);
    while (mixedFrames < target) {
        const int count = static_cast<int>(std::min<int64_t>(target - mixedFrames, 4096));
        block.resize(2 * static_cast<size_t>(count));
        system->render(block.data(), count);
        mixedFrames += count;
    }
    system->getSpectrum(spectrum.data(), bandCount);
    const float sum = showBeat.update(spectrum.data(), bandCount, frameTime);
    return {time, sum, showBeat.energy, showBeat.beat};
}
