// The show's start-up, frame and teardown. The timeline, the beat and the
// cameras are fixed here; "demo.xml" only chooses the window, stereo and where
// the show starts.
#include "demo/Demo.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/Texture.h"
#include "geometry/Matrix.h"
#include "geometry/Vec3.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Font.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"
#include "resources/ZipFileSystem.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

namespace {

const char* const configName = "demo.xml";

bool isTrue(const XmlAttribute* attribute) { return attribute && attribute->value() == "true"; }

}  // namespace

int colourCode(const std::string& name) {
    static const char* const names[] = {"red",     "green",  "blue", "cyan",
                                        "magenta", "yellow", "white"};
    for (int code = 0; code < 7; ++code)
        if (name == names[code]) return code;
    return 7;
}

Demo::Demo() { configured = readConfiguration(); }

Demo::~Demo() { delete config; }

bool Demo::fail(const std::string& what) {
    std::fprintf(stderr, "demo: \"%s\" %s\n", configName, what.c_str());
    return false;
}

bool Demo::readConfiguration() {
    // Read and parse in two steps so that a missing file gives one message.
    FileData* file = readFile(configName);
    if (!file) return fail("cannot be read");
    config = parseXmlDocument(file);
    delete file;
    if (!config) return fail("cannot be parsed");
    XmlNode* root = config->root();
    if (!root) return fail("has no root element");

    XmlNode* init = root->findElement("init");
    if (!init) return fail("has no <init> element");
    XmlNode* screen = init->findElement("screen");
    if (!screen) return fail("has no <screen> element inside <init>");
    for (const char* name : {"x", "y", "fullscreen", "vsync"})
        if (!screen->findAttribute(name))
            return fail(std::string("has no \"") + name + "\" attribute on <screen>");
    screenWidth = screen->findAttribute("x")->asInt();
    screenHeight = screen->findAttribute("y")->asInt();
    if (screenWidth <= 0 || screenHeight <= 0)
        return fail("gives a window size that is not positive");

    if (XmlNode* stereoElement = screen->findElement("stereo")) {
        stereo = true;
        if (XmlAttribute* focal = stereoElement->findAttribute("focallength"))
            focalLength = static_cast<float>(focal->asFloat());
        if (!(focalLength > 0)) return fail("gives a stereo \"focallength\" that is not above 0");
        if (XmlAttribute* left = stereoElement->findAttribute("left"))
            leftColour = colourCode(left->value());
        if (XmlAttribute* right = stereoElement->findAttribute("right"))
            rightColour = colourCode(right->value());
    }
    fullscreen = isTrue(screen->findAttribute("fullscreen"));
    vsync = isTrue(screen->findAttribute("vsync"));

    XmlNode* stuff = root->findElement("stuff");
    if (!stuff) return fail("has no <stuff> element");
    XmlAttribute* start = stuff->findAttribute("start");
    if (!start) return fail("has no \"start\" attribute on <stuff>");
    paused = false;
    time = 0;
    energy = 0;
    time = static_cast<float>(start->asFloat());

    XmlNode* effect = stuff->findElement("effect");
    if (!effect) return fail("has no <effect> element inside <stuff>");
    for (const char* name : {"num", "cam"})
        if (!effect->findAttribute(name))
            return fail(std::string("has no \"") + name + "\" attribute on <effect>");
    scene = effect->findAttribute("num")->asInt();
    cameraMode = effect->findAttribute("cam")->asInt();
    eyeSeparation = focalLength * 0.05f;

    if (fullscreen) showPointer(false);
    return true;
}

void Demo::onInit() {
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

    soundSystem = createSoundSystem(44100, true);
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

    // Nothing reads files from here on; leave the initial file system current
    // rather than one that is about to be deleted.
    setCurrentFileSystem(nullptr);
    delete directory;
}

void Demo::advanceTime(float dtSeconds) {
    if (paused) return;
    dt = dtSeconds;
    time += dtSeconds;
}

void Demo::updateBeat(const float* bands, int count) {
    float sum = 0;
    for (int i = 0; i < count; ++i) sum += bands[i];
    energy = (2 * sum * sum * dt + 15 * energy) * 0.0625f;
    beat = energy * energy * 0.25f;
}

bool Demo::showEnded() const { return time > 99.5f; }

void Demo::stepTimeline() {
    // The thresholds' precisions are part of the timeline: 68, 23.994 and
    // 11.03 compare in double, 99.5 and 82 in float.
    if (time > 68.0) {
        if (!captured) {
            setRenderTarget(captureTexture);
            captured = true;
            capturing = true;
        } else {
            scene = 1;
            cameraMode = 0;
        }
    } else if (time > 23.994) {
        scene = 2;
        cameraMode = 1;
    } else if (time > 11.03) {
        scene = 0;
        cameraMode = 1;
    }
}

float Demo::backdropOffset() { return time > 82.0f ? getHeight() * (time - 82.0f) : 0.0f; }

Effect* Demo::sceneEffect() {
    switch (scene) {
    case 0: return torus;
    case 1: return tower;
    case 2: return fan;
    case 3: return blob;
    default: return nullptr;
    }
}

void Demo::onUpdate(float dtSeconds) {
    advanceTime(dtSeconds);
    soundSystem->getSpectrum(spectrum, 64);
    updateBeat(spectrum, 64);

    setRenderTarget(nullptr);
    setColorMask(true, true, true, true);
    setClearColor(0);
    setRenderState(0, 1);
    capturing = false;

    if (showEnded()) {
        quit();
        return;
    }
    stepTimeline();
    clear(6);
    if (captured && !capturing) {
        setRenderTarget(nullptr);
        const float offset = backdropOffset();
        captureTexture->drawRect(0, static_cast<int>(offset), getWidth(),
                                 static_cast<int>(getHeight() + offset), 0, 0, 1, 1);
    }

    animateCamera();

    if (Effect* effect = sceneEffect()) {
        effect->time = time;
        effect->dt = dt;
        effect->update();
    }

    if (stereo) {
        setupStereoPass(0);
        drawScene();
        clear(4);
        setupStereoPass(1);
        drawScene();
    } else {
        setupMonoCamera();
        drawScene();
    }
    setColorMask(true, true, true, true);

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

void Demo::drawScene() {
    switch (scene) {
    case 0:
        setRenderState(0, 7);
        setRenderState(3, 22);
        // Straight to GL, past the state stack: the torus stack is drawn with
        // additive colour blending and no depth test.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
        setMatrixMode(1);
        pushMatrix();
        translate(0, 0, 201 - 80 * std::sin(2.5f * beat));
        torus->draw();
        popMatrix();
        break;
    case 1:
        glEnable(GL_DEPTH_TEST);
        setRenderState(0, 1);
        tower->draw();
        break;
    case 2: fan->draw(); break;
    case 3: blob->draw(); break;
    default: break;
    }
}

void Demo::animateCamera() {
    const float t = time;
    const float b = beat;
    switch (cameraMode) {
    case 0:
        fov = 50;
        target[0] = 0;
        target[1] = 0;
        eye[0] = 0;
        eye[1] = 0;
        break;
    case 1:
        fov = b * 35 + 30;
        target[0] = std::cos(0.93f * t) * 81.1f;
        target[1] = std::sin(1.12f * t) * 75.5f;
        eye[0] = std::sin(0.73f * t) * (b + 24);
        eye[1] = std::cos(0.54f * t + b) * 30.6f;
        break;
    case 2:
        fov = b * 7.5f + 30;
        target[0] = std::cos(0.13f * t) * 11.1f;
        target[1] = std::sin(0.22f * t) * 15.5f;
        eye[0] = std::sin(0.33f * t) * (b + 8.4f);
        eye[1] = std::cos(0.14f * t + b) * 7.6f;
        break;
    default: return;  // other modes keep the camera of the last animated frame
    }
    target[2] = 400;
    eye[2] = 0;
    up[0] = 0;
    up[1] = 1;
    up[2] = 0;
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
    float aspect = static_cast<float>(getWidth()) / static_cast<float>(getHeight());
    if (capturing) aspect = 1;
    setMatrixMode(0);
    Matrix projection;
    projection.setPerspective(0.1f, 1000, 45, aspect);
    loadMatrix(projection);
    setMatrixMode(1);
    setColorMask(true, true, true, true);
    loadMatrix(
        lookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]));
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

    setMatrixMode(0);
    loadIdentity();
    const double top = std::tan(fov * 0.00872664625) * 0.1;
    const double aspect = capturing ? 1.0 : 4.0 / 3.0;
    const double w = aspect * top;
    const double shift = eyeSeparation * (0.1 / focalLength) * 0.5;
    setFrustum(-w - shift, w - shift, -top, top, 0.1, 1000);
    setMatrixMode(1);

    const float sign = pass == 0 ? 1.0f : -1.0f;
    applyColourMask(pass == 0 ? rightColour : leftColour);
    const float ex = eye[0] + sign * r.x;
    const float ey = eye[1] + sign * r.y;
    const float ez = eye[2] + sign * r.z;
    loadMatrix(
        lookAt(ex, ey, ez, ex + target[0], ey + target[1], ez + target[2], up[0], up[1], up[2]));
}

void Demo::onAction(int actionCode) {
    if (actionCode == 6) paused = !paused;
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
