// The show's start-up, frame and teardown. The timeline, the beat and the
// cameras are fixed in the program; "demo.xml" only chooses the window, stereo
// and where the show starts.
#include "demo/Demo.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "clock/RealTimeClock.h"
#include "demo/Configuration.h"
#include "demo/SceneSetup.h"
#include "demo/Timeline.h"
#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "math/Matrix.h"
#include "math/Vec3.h"
#include "overlay/Font.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/XmlDocument.h"
#include "resources/ZipFileSystem.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

namespace {

const char* const configName = "demo.xml";

}  // namespace

Demo::Demo() : clock(std::make_unique<RealTimeClock>()) { configured = readConfiguration(); }

Demo::~Demo() { delete config; }

bool Demo::fail(const std::string& what) {
    std::fprintf(stderr, "demo: \"%s\" %s\n", configName, what.c_str());
    return false;
}

bool Demo::readConfiguration() {
    // Read and parse in two steps so that a missing file gives one message.
    FileData* file = readFile(configName);
    if (!file) return fail("cannot be read");
    if (isXmlNestedTooDeep(file->data(), file->size())) {
        delete file;
        return fail("nests elements deeper than " + std::to_string(maxXmlNesting));
    }
    config = parseXmlDocument(file);
    delete file;
    if (!config) return fail("cannot be parsed");
    Configuration settings;
    if (!settings.read(config, configName)) return false;

    screenWidth = settings.width;
    screenHeight = settings.height;
    fullscreen = settings.fullscreen;
    vsync = settings.vsync;
    stereo = settings.stereo;
    focalLength = settings.focalLength;
    leftColour = settings.leftColour;
    rightColour = settings.rightColour;
    paused = false;
    time = 0;
    showBeat = ShowBeat();
    time = settings.start;
    scene = settings.scene;
    cameraMode = settings.cameraMode;
    eyeSeparation = focalLength * 0.05f;

    if (fullscreen) showPointer(false);
    return true;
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
    if (!archive->isOpen())
        std::fprintf(stderr, "demo: cannot open \"vorsel.zip\"; the show runs without it\n");
    setCurrentFileSystem(archive);

    font = loadFont("arial.ttf", "", 0, 24);
    tower = new SegmentTowerEffect();
    tower->init(this);
    torus = new TorusStackEffect();
    torus->init(this);
    fan = new ObjectFanEffect();
    fan->init(this);
    blob = new BlobEffect();
    blob->init(this);
    flash = new FlashOverlayEffect();
    flash->init(this);

    delete archive;
    DirectoryFileSystem* directory = new DirectoryFileSystem(".");
    setCurrentFileSystem(directory);

    captureTexture = createTexture(true, nullptr, 512, 512);
    captured = false;
    capturing = false;
    if (fullscreen) showPointer(false);
    rehearse();

    soundSystem = clock->createSoundSystem();
    soundSystem->setSpectrumEnabled(true);
    spectrum = new float[512]();
    setCurrentSoundSystem(soundSystem);

    if (FileData* file = readFile("tulvo3.mp3")) {
        music = soundSystem->load(file);
        delete file;
        if (!music)
            std::fprintf(stderr, "demo: cannot play \"tulvo3.mp3\"; the show runs silently\n");
    } else {
        std::fprintf(stderr, "demo: cannot read \"tulvo3.mp3\"; the show runs silently\n");
    }
    if (music) music->play();
    clock->start(soundSystem, time);

    // Nothing reads files from here on; leave the initial file system current
    // rather than one that is about to be deleted.
    setCurrentFileSystem(nullptr);
    delete directory;
}

void Demo::rehearse() {
    // What the draws below change in the show's own state, to be put back.
    const float savedTime = time, savedDt = dt;
    const int savedScene = scene, savedCamera = cameraMode;
    float savedEye[3], savedTarget[3], savedUp[3];
    std::memcpy(savedEye, eye, sizeof eye);
    std::memcpy(savedTarget, target, sizeof target);
    std::memcpy(savedUp, up, sizeof up);
    const float savedFov = fov, savedSeparation = eyeSeparation;
    const int flickerIndex = torus->flickerIndex;
    const float flickerVBottom = torus->flickerVBottom, flickerVTop = torus->flickerVTop;
    const float ribbonPhase = fan->ribbonPhase;
    int frontSlots[FlashOverlayEffect::frontSlotCount];
    int backSlots[FlashOverlayEffect::backSlotCount];
    std::copy_n(flash->frontSlots, FlashOverlayEffect::frontSlotCount, frontSlots);
    std::copy_n(flash->backSlots, FlashOverlayEffect::backSlotCount, backSlots);
    // The effects' random choices come from a scratch generator, so the show
    // draws the same numbers as without the rehearsal.
    static char scratch[128];
    char* showState = initstate(1, scratch, sizeof scratch);

    auto drawAt = [&](int sceneShown, float at, bool backdrop) {
        time = at;
        dt = 0;  // nothing that moves with elapsed time moves
        scene = sceneShown;
        const timeline::Row row = timeline::at(at);
        if (row.assigns) cameraMode = row.cameraMode;
        setColorMask(true, true, true, true);
        setClearColor(0);
        setRenderState(RenderState::depth, RenderState::depthLess);
        clear(ClearFlag::colour | ClearFlag::depth);
        if (backdrop)
            captureTexture->drawRect(0, getHeight() / 2, getWidth(), getHeight() + getHeight() / 2,
                                     0, 0, 1, 1);
        animateCamera();
        updateAndDrawScene();
    };

    warmUp([&] {
        const struct {
            int scene;
            float time;
        } takes[] = {{blobScene, 0},           {blobScene, 10.6f},     {torusStackScene, 14.5f},
                     {torusStackScene, 17.6f}, {objectFanScene, 29.6f}, {objectFanScene, 40},
                     {objectFanScene, 62},     {segmentTowerScene, 75}, {segmentTowerScene, 90}};
        for (const auto& take : takes) drawAt(take.scene, take.time, take.time > 82);

        // The overlay with every number of images it can show at once.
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
    time = savedTime;
    dt = savedDt;
    scene = savedScene;
    cameraMode = savedCamera;
    std::memcpy(eye, savedEye, sizeof eye);
    std::memcpy(target, savedTarget, sizeof target);
    std::memcpy(up, savedUp, sizeof up);
    fov = savedFov;
    eyeSeparation = savedSeparation;
    torus->flickerIndex = flickerIndex;
    torus->flickerVBottom = flickerVBottom;
    torus->flickerVTop = flickerVTop;
    fan->ribbonPhase = ribbonPhase;
    std::copy_n(frontSlots, FlashOverlayEffect::frontSlotCount, flash->frontSlots);
    std::copy_n(backSlots, FlashOverlayEffect::backSlotCount, flash->backSlots);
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

Effect* Demo::sceneEffect() {
    switch (scene) {
    case torusStackScene: return torus;
    case segmentTowerScene: return tower;
    case objectFanScene: return fan;
    case blobScene: return blob;
    default: return nullptr;
    }
}

void Demo::onUpdate(float dtSeconds) {
    advanceTime(clock->nextFrame(dtSeconds, paused));
    soundSystem->getSpectrum(spectrum, 64);
    updateBeat(spectrum, 64);

    setRenderTarget(nullptr);
    setColorMask(true, true, true, true);
    setClearColor(0);
    setRenderState(RenderState::depth, RenderState::depthLess);
    capturing = false;

    if (showEnded()) {
        quit();
        return;
    }
    stepTimeline();
    clear(ClearFlag::colour | ClearFlag::depth);
    if (captured && !capturing) {
        setRenderTarget(nullptr);
        const float offset = backdropOffset();
        captureTexture->drawRect(0, static_cast<int>(offset), getWidth(),
                                 static_cast<int>(getHeight() + offset), 0, 0, 1, 1);
    }

    animateCamera();
    updateAndDrawScene();

    flash->time = time;
    flash->dt = dt;
    flash->update();
    flash->draw();

    if (captured && capturing) {
        capturing = false;
        setRenderTarget(nullptr);
        captureTexture->drawRect(0, 0, getWidth(), getHeight(), 0, 0, 1, 1);
    }
}

void Demo::drawScene() { drawSceneEffect(*this, scene, sceneEffect(), showBeat.beat); }

void Demo::updateAndDrawScene() {
    if (Effect* effect = sceneEffect()) {
        effect->time = time;
        effect->dt = dt;
        effect->update();
    }

    if (stereo) {
        setupStereoPass(0);
        drawScene();
        clear(ClearFlag::depth);
        setupStereoPass(1);
        drawScene();
    } else {
        setupMonoCamera();
        drawScene();
    }
    setColorMask(true, true, true, true);
}

void Demo::animateCamera() {
    // Other modes keep the camera of the last animated frame.
    if (animateShowCamera(cameraMode, time, showBeat.beat, eye, target, up, fov))
        eyeSeparation = focalLength * 0.05f;
}

void Demo::applyColourMask(int code) {
    static const bool masks[8][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
        {true, false, true},  {true, true, false},  {true, true, true},   {false, false, false},
    };
    if (code < 0 || code > 7) return;
    setColorMask(masks[code][0], masks[code][1], masks[code][2], true);
}

void Demo::setupMonoCamera() {
    const float aspect =
        capturing ? 1.0f : static_cast<float>(getWidth()) / static_cast<float>(getHeight());
    loadMonoCamera(*this, eye, target, up, aspect);
}

void Demo::setupStereoPass(int pass) {
    // The stored target is a direction from the eye here; r points sideways.
    Vec3 r;
    r.x = target[1] * up[2] - up[1] * target[2];
    r.y = up[0] * target[2] - target[0] * up[2];
    r.z = up[1] * target[0] - up[0] * target[1];
    normalize(r);
    const float half = eyeSeparation * 0.5f;
    r.x *= half;
    r.y *= half;
    r.z *= half;

    setMatrixMode(MatrixMode::projection);
    loadIdentity();
    const double top = std::tan(fov * 0.00872664625) * 0.1;
    const double aspect = capturing ? 1.0 : 4.0 / 3.0;
    const double w = aspect * top;
    const double shift = eyeSeparation * (0.1 / focalLength) * 0.5;
    setFrustum(-w - shift, w - shift, -top, top, 0.1, 1000);
    setMatrixMode(MatrixMode::modelView);

    const float sign = pass == 0 ? 1.0f : -1.0f;
    applyColourMask(pass == 0 ? rightColour : leftColour);
    const float ex = eye[0] + sign * r.x;
    const float ey = eye[1] + sign * r.y;
    const float ez = eye[2] + sign * r.z;
    loadMatrix(
        lookAt(ex, ey, ez, ex + target[0], ey + target[1], ez + target[2], up[0], up[1], up[2]));
}

void Demo::onAction(int actionCode) {
    if (actionCode == ActionCode::space) paused = !paused;
}

void Demo::onExit() {
    if (fullscreen) showPointer(true);
    if (music) music->stop();
    delete soundSystem;
    soundSystem = nullptr;
    setCurrentSoundSystem(nullptr);
    delete music;
    music = nullptr;
    delete tower;
    tower = nullptr;
    delete torus;
    torus = nullptr;
    delete font;
    font = nullptr;
    delete[] spectrum;
    spectrum = nullptr;
    delete fan;
    fan = nullptr;
    delete blob;
    blob = nullptr;
    delete flash;
    flash = nullptr;
    delete config;
    config = nullptr;
}
