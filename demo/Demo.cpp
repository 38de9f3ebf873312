// The show's start-up, frame and teardown, composed of its parts. The
// timeline, the beat and the cameras are fixed in the program; "demo.xml"
// only chooses the window, stereo and where the show starts.
#include "demo/Demo.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "clock/RealTimeClock.h"
#include "demo/DevelopmentMode.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "resources/FileSystem.h"
#include "resources/StopSignals.h"
#include "resources/ZipFileSystem.h"

namespace {

// Every message begins with the program's own name.
const char* const programName = program_invocation_short_name;

// What one press of a volume key changes, in percent.
constexpr int volumeStep = 10;

// What a file refused on reload leaves the show with.
const char* const keptData = "the show goes on with the data it has";

}  // namespace

Demo::Demo(const DataFolder& data)
    : theShow(*this),
      reference(theShow),
      data(data),
      settings(data.folder()),
      assets(data.folder()),
      clock(std::make_unique<RealTimeClock>()) {
    ShowCast::shapePicture(*this);
    // Every key the show gives a meaning acts once per press, however short.
    setActionsOnPress(true);
    bindKey(ActionCode::plus);
    bindKey(ActionCode::equals);
    bindKey(ActionCode::minus);
    reference.setRate(referenceRate());
    if (!settings.read()) return;

    const Configuration& values = settings.values();
    window = {values.width, values.height, values.fullscreen, values.vsync};
    applySettings(theShow.now);
    theShow.now.time = values.start;
    configuredStart = values.start;
    if (window.fullscreen) showPointer(false);
    // The look values and their tracks the user kept, if any; the tracks
    // count rows at the music's rate unless their file says another.
    looks.load(data.userFile(LookValues::fileName));
    if (values.rowsPerMinute > 0) tracks.setMusicRate(values.rowsPerMinute);
    tracks.load(data.userFile(LookTracks::fileName));
}

Demo::~Demo() = default;

void Demo::applySettings(ShowMoment& start) const {
    const Configuration& values = settings.values();
    start.camera.stereo = values.stereo;
    start.camera.focalLength = values.focalLength;
    start.camera.leftColour = values.leftColour;
    start.camera.rightColour = values.rightColour;
    start.camera.eyeSeparation = values.focalLength * 0.05f;
    start.scene = values.scene;
    start.cameraMode = values.cameraMode;
}

void Demo::setWindow(int width, int height, bool fullscreen) {
    window.width = width;
    window.height = height;
    window.fullscreen = fullscreen;
    if (fullscreen) showPointer(false);
}

void Demo::setStart(float seconds) {
    theShow.now.time = seconds;
    configuredStart = seconds;
}

void Demo::setClock(std::unique_ptr<ShowClock> clock) {
    this->clock = std::move(clock);
    reference.setRate(referenceRate());
}

int Demo::referenceRate() const {
    const int stepped = clock ? clock->framesPerSecond() : 0;
    return stepped > 0 ? stepped : timeline::beatFrameRate;
}

void Demo::onInit() {
    // Loading decodes some fifty pictures through buffers of about a megabyte
    // that live only while one picture is decoded and stored. Left to adjust
    // its thresholds itself, the allocator gives many of them back to the
    // system when they are freed, and the next picture faults the pages in
    // afresh; with these fixed ones they are reused. Measured: 23,000 fewer
    // page faults in start-up (of 54,000) and no more peak memory.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

    std::string problem;
    const std::string archiveText = assets.path(ShowAssets::archiveName);
    const std::string musicText = assets.path(ShowAssets::musicName);
    std::unique_ptr<ZipFileSystem> archive = assets.openArchive(problem);
    if (!archive->refusal().empty())
        std::fprintf(stderr, "%s: \"%s\" %s; the show runs without it\n", programName,
                     archiveText.c_str(), problem.c_str());
    else if (!problem.empty())
        std::fprintf(stderr, "%s: cannot open \"%s\"; the show runs without it\n", programName,
                     archiveText.c_str());
    assets.loadCast(theShow.cast(), *archive);
    archive.reset();
    // A stop signal during loading ends the run before anything more is made.
    if (StopSignals::requested()) return;
    theShow.createCaptureTexture();
    if (window.fullscreen) showPointer(false);
    theShow.cast().rehearse(*this, theShow.now.camera, theShow.captureTexture(),
                            theShow.now.cameraMode);

    sound.start(*clock);
    Music* music = assets.loadMusic(sound.system(), referenceRate(), problem);
    if (!music) {
        if (problem == "cannot be read" || problem == "cannot be played")
            std::fprintf(stderr, "%s: cannot %s \"%s\"; the show runs silently\n", programName,
                         problem == "cannot be read" ? "read" : "play", musicText.c_str());
        else
            std::fprintf(stderr, "%s: \"%s\" %s; the show runs silently\n", programName,
                         musicText.c_str(), problem.c_str());
    }
    sound.setMusic(music);
    clock->start(sound.system(), 0);
    reference.setRate(referenceRate());
    reference.setBeats(assets.beats());

    // How the reference run starts; every jump goes back to it.
    beginRun();
    if (developing) {
        development = std::make_unique<DevelopmentMode>(*this, *this, theShow, reference, looks,
                                                        tracks, assets, data);
        development->start();
        if (syncEditor) development->connectSyncEditor(syncEditor->first, syncEditor->second);
    }
    // The device as every frame finds it.
    keepDeviceState();
    // Development mode jumps about: every checkpoint is kept at once.
    if (developing) reference.keepCheckpointsTo(reference.lastFrame(), tracks);
    startPass();
    sound.followPause(paused, true);

    // Nothing reads files from here on but a reload in development mode.
    setCurrentFileSystem(nullptr);
}

void Demo::beginRun() { reference.begin(theShow.save()); }

bool Demo::startPass() {
    // The show starts at its configured moment exactly as the reference run
    // has it, music included; past the end it ends after one frame.
    if (startFrame)
        reachFrame(*startFrame);
    else if (configuredStart <= timeline::showEnd)
        reach(configuredStart > 0 ? configuredStart : 0);
    else
        return false;
    return true;
}

void Demo::reachFrame(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, reference.lastFrame());
    reference.reach(frame, tracks);
    held = frame;
    // A picture held still moves with the jump.
    if (still) still = Still{frame, theShow.save()};
    clock->jump(sound.music(), frame, referenceRate());
    // Music that had played to its end plays again.
    sound.followPause(paused || still, true);
}

void Demo::holdStill(int64_t frame) {
    still = Still{frame, ShowState()};
    reachFrame(frame);
}

void Demo::letGo() { still.reset(); }

void Demo::redrawBackdrop() {
    reference.backdropDrawnElsewhere();
    if (theShow.now.captured) reachFrame(frameShown());
}

int64_t Demo::frameShown() const {
    return still ? still->frame : held ? *held : reference.frameAt(theShow.now.time);
}

void Demo::moveTime(double clockTime) {
    if (held) {
        reference.enterFrame(*held);
        held.reset();
        return;
    }
    // A show started past its end stays there for the one frame it draws.
    if (theShow.ended()) return;
    // Paused music is silent; the time and the step the effects get stand.
    if (paused) {
        theShow.now.beat.fold(0, theShow.now.dt);
        return;
    }
    // A stepped run shows the reference run's frames and reads their beat,
    // frame by frame: the same numbers as its own offline mix, and right
    // after a jump too, where the mix's latest samples still reach back
    // before it.
    const int64_t frame = clock->frameReached();
    if (frame >= 0) {
        theShow.moveTo(reference.frameTime(frame), reference.frameStep());
        theShow.now.beat.fold(reference.sumAt(frame), theShow.now.dt);
        return;
    }
    const float time = static_cast<float>(clockTime);
    theShow.moveTo(time, time - theShow.now.time);
    theShow.updateBeat(sound.readSpectrum(), ShowBeat::bandCount);
}

void Demo::onUpdate(float) {
    if (development) development->beforeFrame();
    // Held still: the same frame again, from its own state.
    if (still) {
        theShow.restore(still->state);
        held = still->frame;
    }
    sound.followPause(paused || still, false);
    const double clockTime = clock->nextFrame(sound.music(), paused || still || held);
    // The time the frame shows unless a jump or a pause fixes it, as the show
    // compares it.
    const float coming = static_cast<float>(clockTime);
    if (development) development->loopIfPast(coming);
    // Looping, the frame that would end the show is the next pass's first.
    if (loopingShow && !held && !paused && !still && coming > timeline::showEnd && startPass())
        ++passes;
    moveTime(clockTime);

    if (theShow.ended()) {
        quit();
        return;
    }
    // This run's own capture frame need not be the reference run's.
    // The look at the frame's own demo time, the same however it was reached.
    if (theShow.drawFrame(tracks.at(theShow.now.time))) reference.backdropDrawnElsewhere();
    if (development) development->afterFrame();
}

void Demo::onAction(int actionCode) {
    switch (actionCode) {
    case ActionCode::plus:
    case ActionCode::equals:
    case ActionCode::keypadPlus: setVolume(getVolume() + volumeStep); return;
    case ActionCode::minus:
    case ActionCode::keypadMinus: setVolume(getVolume() - volumeStep); return;
    case ActionCode::letterM: setMuted(!isMuted()); return;
    default: break;
    }
    if (development)
        development->press(actionCode, isPressShifted());
    else if (actionCode == ActionCode::space)
        paused = !paused;
}

bool Demo::reloadSettings() {
    const Window opened = window;
    // A refusal is the one line the reading wrote; the settings stay.
    if (!settings.read()) return false;
    const Configuration& values = settings.values();
    // The window stays as it was opened.
    if (values.width != opened.width || values.height != opened.height ||
        values.fullscreen != opened.fullscreen || values.vsync != opened.vsync)
        std::fprintf(stderr,
                     "%s: \"%s\": the window's size, full screen and vsync change at the "
                     "next start\n",
                     programName, settings.path().c_str());
    ShowState start = reference.start();
    applySettings(start.moment);
    reference.begin(start);
    if (values.rowsPerMinute > 0) tracks.setMusicRate(values.rowsPerMinute);
    return true;
}

bool Demo::reloadArchive(std::unique_ptr<ZipFileSystem> archive) {
    // The kept device state may name textures about to go.
    releaseDeviceState();
    ShowState start = reference.start();
    assets.loadCast(theShow.cast(), *archive);
    theShow.cast().rehearse(*this, theShow.now.camera, theShow.captureTexture(),
                            theShow.now.cameraMode);
    keepDeviceState();
    start.cast = theShow.cast().saveState();
    start.random.save();
    reference.begin(start);
    return true;
}

bool Demo::reloadMusic() {
    if (!sound.system()) return false;
    std::string problem;
    Music* fresh = assets.loadMusic(sound.system(), referenceRate(), problem);
    if (!fresh) {
        std::fprintf(stderr, "%s: \"%s\" %s; %s\n", programName,
                     assets.path(ShowAssets::musicName).c_str(), problem.c_str(), keptData);
        return false;
    }
    sound.setMusic(fresh);
    reference.setBeats(assets.beats());
    reference.begin(reference.start());
    return true;
}

void Demo::onExit() {
    if (window.fullscreen) showPointer(true);
    if (development) development->stop();
    sound.stop();
    assets.release();
    theShow.cast().destroy();
    settings.release();
}
