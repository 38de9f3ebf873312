// EffectStage: the mono camera and the per-scene state set-up copy what the
// demo does for each scene, so a still shows what the show would.
#include "tools/still/EffectStage.h"

#include <GL/gl.h>

#include <cmath>

#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/Engine.h"
#include "geometry/Matrix.h"

namespace {

struct Name {
    const char* text;
    EffectStage::Kind kind;
};

constexpr Name names[] = {
    {"torus", EffectStage::torusStack},   {"tower", EffectStage::segmentTower},
    {"fan", EffectStage::objectFan},      {"blob", EffectStage::blob},
    {"flash", EffectStage::flashOverlay},
};

// The mono camera: fixed 45 degrees, the window's aspect, eye and target as
// the camera mode animates them (with no beat).
void setMonoCamera(Engine& engine, float time, int cameraMode) {
    float eye[3] = {0, 0, 0};
    float target[3] = {0, 0, 400};
    if (cameraMode == 1) {
        target[0] = std::cos(0.93f * time) * 81.1f;
        target[1] = std::sin(1.12f * time) * 75.5f;
        eye[0] = std::sin(0.73f * time) * 24;
        eye[1] = std::cos(0.54f * time) * 30.6f;
    } else if (cameraMode == 2) {
        target[0] = std::cos(0.13f * time) * 11.1f;
        target[1] = std::sin(0.22f * time) * 15.5f;
        eye[0] = std::sin(0.33f * time) * 8.4f;
        eye[1] = std::cos(0.14f * time) * 7.6f;
    }
    const float aspect =
        static_cast<float>(engine.getWidth()) / static_cast<float>(engine.getHeight());
    engine.setMatrixMode(0);
    Matrix projection;
    projection.setPerspective(0.1f, 1000, 45, aspect);
    engine.loadMatrix(projection);
    engine.setMatrixMode(1);
    engine.setColorMask(true, true, true, true);
    engine.loadMatrix(lookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0));
}

template <typename T>
T* make(Engine& engine) {
    T* effect = new T;
    effect->init(&engine);
    return effect;
}

}  // namespace

bool EffectStage::parseKind(const std::string& name, Kind& out) {
    for (const Name& entry : names) {
        if (name == entry.text) {
            out = entry.kind;
            return true;
        }
    }
    return false;
}

const char* EffectStage::kindName(Kind kind) {
    for (const Name& entry : names)
        if (entry.kind == kind) return entry.text;
    return "";
}

float EffectStage::sceneStart(Kind kind) {
    switch (kind) {
    case torusStack: return 11.03f;
    case objectFan: return 23.994f;
    case segmentTower: return 68;
    default: return 0;
    }
}

int EffectStage::showCameraMode(Kind kind) {
    return kind == torusStack || kind == objectFan ? 1 : 0;
}

EffectStage::EffectStage(Kind kind) : kind_(kind) {}

EffectStage::~EffectStage() {
    // Effects have no virtual destructor: each goes through its own type.
    delete tower;
    delete torus;
    delete fan;
    delete blobEffect;
    delete overlay;
}

void EffectStage::init(Engine& engine) {
    switch (kind_) {
    case torusStack: torus = make<TorusStackEffect>(engine); break;
    case segmentTower: tower = make<SegmentTowerEffect>(engine); break;
    case objectFan: fan = make<ObjectFanEffect>(engine); break;
    case blob: blobEffect = make<BlobEffect>(engine); break;
    case flashOverlay: overlay = make<FlashOverlayEffect>(engine); break;
    }
}

Effect* EffectStage::effect() {
    switch (kind_) {
    case torusStack: return torus;
    case segmentTower: return tower;
    case objectFan: return fan;
    case blob: return blobEffect;
    case flashOverlay: return overlay;
    }
    return nullptr;
}

void EffectStage::renderFrame(Engine& engine, float time, float dt, int cameraMode) {
    Effect* current = effect();
    if (!current) return;

    engine.setRenderTarget(nullptr);
    engine.setColorMask(true, true, true, true);
    engine.setClearColor(0);
    engine.setRenderState(0, 1);
    engine.clear(6);
    setMonoCamera(engine, time, cameraMode);

    current->time = time;
    current->dt = dt;
    current->update();

    switch (kind_) {
    case torusStack:
        // Depth test off and colour-additive blending, set directly in GL as
        // the demo does; the translation is the demo's with no beat.
        engine.setRenderState(0, 7);
        engine.setRenderState(3, 22);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
        engine.setMatrixMode(1);
        engine.pushMatrix();
        engine.translate(0, 0, 201);
        current->draw();
        engine.popMatrix();
        break;
    case segmentTower:
        glEnable(GL_DEPTH_TEST);
        engine.setRenderState(0, 1);
        current->draw();
        break;
    case objectFan:
    case blob:
    case flashOverlay: current->draw(); break;
    }
    engine.setColorMask(true, true, true, true);
}
