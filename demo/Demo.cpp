// The show's start-up, frame and teardown. The timeline, the beat and the
// cameras are fixed in the program; "demo.xml" only chooses the window, stereo
// and where the show starts.
#include "demo/Demo.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "clock/RealTimeClock.h"
#include "demo/Configuration.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/TweakOverlay.h"
#include "resources/ArchiveCheck.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/FileWatcher.h"
#include "resources/Image.h"
#include "resources/StopSignals.h"
#include "resources/XmlDocument.h"
#include "resources/ZipFileSystem.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"
#include "sound/SpectrumTrace.h"

namespace {

const char* const configName = "demo.xml";
const char* const lookName = "look.xml";

// What one press of a volume key changes, in percent.
constexpr int volumeStep = 10;

}  // namespace

Demo::Demo() : clock(std::make_unique<RealTimeClock>()) {
    ShowCast::shapePicture(*this);
    // Every key the show gives a meaning acts once per press, however short.
    setActionsOnPress(true);
    bindKey(ActionCode::plus);
    bindKey(ActionCode::equals);
    bindKey(ActionCode::minus);
    configured = readConfiguration();
    // The look values kept beside the configuration, if any.
    if (configured) lookValues.load(lookName);
}

Demo::~Demo() { delete config; }

bool Demo::fail(const std::string& what) {
    std::fprintf(stderr, "demo: \"%s\" %s\n", configName, what.c_str());
    return false;
}

XmlDocument* Demo::readSettings(Configuration& settings) {
    std::string problem;
    XmlDocument* document = readUserXmlFile(configName, Configuration::maxFileBytes, problem);
    if (!document) {
        fail(problem.empty() ? "cannot be read" : problem);
        return nullptr;
    }
    if (!settings.read(document, configName)) {
        delete document;
        return nullptr;
    }
    return document;
}

bool Demo::readConfiguration() {
    Configuration settings;
    config = readSettings(settings);
    if (!config) return false;

    screenWidth = settings.width;
    screenHeight = settings.height;
    fullscreen = settings.fullscreen;
    vsync = settings.vsync;
    camera.stereo = settings.stereo;
    camera.focalLength = settings.focalLength;
    camera.leftColour = settings.leftColour;
    camera.rightColour = settings.rightColour;
    camera.eyeSeparation = camera.focalLength * 0.05f;
    paused = false;
    showBeat = ShowBeat();
    time = settings.start;
    configuredStart = settings.start;
    scene = startScene = settings.scene;
    cameraMode = startCameraMode = settings.cameraMode;

    if (fullscreen) showPointer(false);
    return true;
}

void Demo::setWindow(int width, int height, bool fullscreen) {
    screenWidth = width;
    screenHeight = height;
    this->fullscreen = fullscreen;
    if (fullscreen) showPointer(false);
}

void Demo::setStart(float seconds) {
    time = seconds;
    configuredStart = seconds;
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

    // Every image the start-up decodes counts against one budget.
    resetImageBudget();
    ZipFileSystem* archive = new ZipFileSystem("vorsel.zip");
    if (!archive->refusal().empty())
        std::fprintf(stderr, "demo: \"vorsel.zip\" %s; the show runs without it\n",
                     archive->refusal().c_str());
    else if (!archive->isOpen())
        std::fprintf(stderr, "demo: cannot open \"vorsel.zip\"; the show runs without it\n");
    setCurrentFileSystem(archive);

    initRandom.save();
    createCast();

    delete archive;
    DirectoryFileSystem* directory = new DirectoryFileSystem(".");
    setCurrentFileSystem(directory);
    // A stop signal during loading ends the run before anything more is made.
    if (StopSignals::requested()) {
        setCurrentFileSystem(nullptr);
        delete directory;
        return;
    }

    captureTexture = createTexture(true, nullptr, 512, 512);
    captured = false;
    capturing = false;
    if (fullscreen) showPointer(false);
    rehearse();

    soundSystem = clock->createSoundSystem();
    soundSystem->setSpectrumEnabled(true);
    setCurrentSoundSystem(soundSystem);
    applyVolume();

    std::unique_ptr<SpectrumTrace> trace;
    if (FileData* file = readFile("tulvo3.mp3", maxMusicFileBytes)) {
        music = soundSystem->load(file);
        // The reference run's beat, read from the same bytes on the side.
        if (music) trace = SpectrumTrace::open(file->data(), file->size(), ShowClock::mixRate);
        delete file;
        if (!music)
            std::fprintf(stderr, "demo: cannot play \"tulvo3.mp3\"; the show runs silently\n");
    } else if (!sizeRefusal("tulvo3.mp3").empty()) {
        std::fprintf(stderr, "demo: \"tulvo3.mp3\" %s; the show runs silently\n",
                     sizeRefusal("tulvo3.mp3").c_str());
    } else {
        std::fprintf(stderr, "demo: cannot read \"tulvo3.mp3\"; the show runs silently\n");
    }
    beatTable = std::make_unique<BeatTable>(std::move(trace), referenceRate(), ShowClock::mixRate);
    // Started paused: the music sounds from the show's start, not from its own.
    if (music) {
        music->play();
        music->setPaused(true);
        musicPaused = true;
    }
    clock->start(soundSystem, 0);

    // How the reference run starts; every jump goes back to it.
    startCamera = camera;
    startRandom.save();
    if (developing) startDevelopment();
    // The device as the reference run's first frame finds it.
    keepDeviceState();
    startPass();
    followPause(true);

    // Nothing reads files from here on; leave the initial file system current
    // rather than one that is about to be deleted.
    setCurrentFileSystem(nullptr);
    delete directory;
}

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

void Demo::createCast() {
    initRandom.restore();
    font = loadFont("arial.ttf", "", 0, 24);
    cast.create(*this);
}

void Demo::rehearse() {
    // What the draws below change in the show's own state, to be put back.
    const ShowCamera savedCamera = camera;
    const ShowCast::DrawnState drawn = cast.drawnState();
    // The effects' random choices come from a scratch generator, so the show
    // draws the same numbers as without the rehearsal.
    static char scratch[128];
    char* showState = initstate(1, scratch, sizeof scratch);

    // Nothing that moves with elapsed time moves: dt is 0.
    auto drawAt = [&](int sceneShown, float at, bool backdrop) {
        ShowCast::Shot take;
        take.time = at;
        take.scene = sceneShown;
        take.cameraMode = timeline::cameraModeAt(at, cameraMode);
        take.beat = showBeat.beat;
        take.square = capturing;
        if (backdrop) {
            take.backdrop = captureTexture;
            take.backdropOffset = static_cast<float>(getHeight() / 2);
        }
        ShowCast::resetFrameState(*this);
        cast.drawFrame(*this, camera, take);
    };

    warmUp([&] {
        const struct {
            int scene;
            float time;
        } takes[] = {{blobScene, 0},           {blobScene, 10.6f},      {torusStackScene, 14.5f},
                     {torusStackScene, 17.6f}, {objectFanScene, 29.6f}, {objectFanScene, 40},
                     {objectFanScene, 62},     {segmentTowerScene, 75}, {segmentTowerScene, 90}};
        for (const auto& take : takes) drawAt(take.scene, take.time, take.time > 82);

        // The overlay with every number of images it can show at once.
        FlashOverlayEffect* flash = cast.flashOverlay();
        const int slots = FlashOverlayEffect::frontSlotCount + FlashOverlayEffect::backSlotCount;
        for (int count = 1; count <= slots; ++count) {
            for (int i = 0; i < slots; ++i) {
                int& slot = i < FlashOverlayEffect::frontSlotCount
                                ? flash->frontSlots[i]
                                : flash->backSlots[i - FlashOverlayEffect::frontSlotCount];
                slot = i < count ? i : -1;
            }
            flash->draw();
        }

        // The capture frame: a square picture into the capture texture, copied
        // out when the target is switched away and shown over the window.
        setRenderTarget(captureTexture);
        capturing = true;
        drawAt(objectFanScene, 67.9f, false);
        flash->draw();
        capturing = false;
        setRenderTarget(nullptr);
        captureTexture->drawRect(0, 0, getWidth(), getHeight(), 0, 0, 1, 1);
    });

    setstate(showState);
    camera = savedCamera;
    cast.restore(drawn);
}

void Demo::setClock(std::unique_ptr<ShowClock> clock) { this->clock = std::move(clock); }

void Demo::advanceTime(float dtSeconds) {
    if (paused) return;
    dt = dtSeconds;
    time += dtSeconds;
}

void Demo::updateBeat(const float* bands, int count) { showBeat.update(bands, count, dt); }

bool Demo::showEnded() const { return time > timeline::showEnd; }

void Demo::stepTimeline() {
    if (time > timeline::captureTime && !captured) {
        setRenderTarget(captureTexture);
        captured = true;
        capturing = true;
        return;
    }
    const timeline::Row row = timeline::at(time);
    if (row.assigns) {
        scene = row.scene;
        cameraMode = row.cameraMode;
    }
}

float Demo::backdropOffset() {
    return time > timeline::slideStart ? getHeight() * (time - timeline::slideStart) : 0.0f;
}

ShowCast::Shot Demo::shot() {
    ShowCast::Shot now;
    now.time = time;
    now.dt = dt;
    now.scene = scene;
    now.cameraMode = cameraMode;
    now.beat = showBeat.beat;
    now.square = capturing;
    if (captured && !capturing) {
        now.backdrop = captureTexture;
        now.backdropOffset = backdropOffset();
    }
    now.flashes = true;
    now.look = lookValues.look();
    return now;
}

void Demo::onUpdate(float dtSeconds) {
    if (developing) {
        actOnKeys();
        reloadChangedFiles();
        if (tweak) lookValues.follow(tweakVariables.get());
    }
    // Held still: the same frame again, from the same state, device included.
    if (frozen) {
        restoreDeviceState();
        restoreFrame(frozenFrame, false);
        holdFrame(frozenFrame);
    }
    followPause(false);
    const float clockDt = clock->nextFrame(dtSeconds, paused || frozen || held.has_value());
    if (developing) loopIfAtOut(clockDt);
    // Looping, the frame that would end the show is the next pass's first.
    if (loopingShow && !held && !paused && !frozen && time + clockDt > timeline::showEnd &&
        startPass())
        ++passes;
    if (held) {
        dt = held->dt;
        time += dt;
        showBeat = held->beat;
        held.reset();
    } else {
        advanceTime(clockDt);
        readBeat(dt);
    }

    if (showEnded()) {
        quit();
        return;
    }
    // This run's own capture frame need not be the reference run's.
    if (drawShowFrame()) referenceBackdrop = false;
    if (!developing) return;
    if (screenshotWanted) writeScreenshot();
    if (statusShown) drawStatus();
    if (!reloaded.empty()) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - reloadStarted).count();
        std::printf(
            "dozivi --dev: %s loaded again in %.2f s (%.2f s of it reaching the moment); %s\n",
            reloaded.c_str(), seconds, reloadReachSeconds, statusText().c_str());
        std::fflush(stdout);
        reloaded.clear();
    }
}

bool Demo::drawShowFrame() {
    setRenderTarget(nullptr);
    ShowCast::resetFrameState(*this);
    capturing = false;
    stepTimeline();
    cast.drawFrame(*this, camera, shot());
    if (!(captured && capturing)) return false;
    capturing = false;
    setRenderTarget(nullptr);
    captureTexture->drawRect(0, 0, getWidth(), getHeight(), 0, 0, 1, 1);
    return true;
}

void Demo::onAction(int actionCode) {
    switch (actionCode) {
    case ActionCode::plus:
    case ActionCode::equals:
    case ActionCode::keypadPlus: setVolume(volumePercent + volumeStep); return;
    case ActionCode::minus:
    case ActionCode::keypadMinus: setVolume(volumePercent - volumeStep); return;
    case ActionCode::letterM: setMuted(!muted); return;
    default: break;
    }
    if (developing)
        devPresses.push_back({actionCode, isPressShifted()});
    else if (actionCode == ActionCode::space)
        paused = !paused;
}

void Demo::setVolume(int percent) {
    volumePercent = std::clamp(percent, 0, 100);
    muted = false;
    applyVolume();
}

void Demo::setMuted(bool muted) {
    this->muted = muted;
    applyVolume();
}

void Demo::applyVolume() {
    if (!soundSystem) return;
    // The amplitude follows the square of the percentage, so that the steps
    // at the top are not all but inaudible: 50 % is 12 dB down, 10 % 40 dB.
    const float level = static_cast<float>(volumePercent) / 100.0f;
    soundSystem->setVolume(muted ? 0.0f : level * level);
}

void Demo::onExit() {
    if (fullscreen) showPointer(true);
    watcher.reset();
    archiveCheck.reset();
    if (music) music->stop();
    delete soundSystem;
    soundSystem = nullptr;
    setCurrentSoundSystem(nullptr);
    delete music;
    music = nullptr;
    delete font;
    font = nullptr;
    cast.destroy();
    delete config;
    config = nullptr;
}
