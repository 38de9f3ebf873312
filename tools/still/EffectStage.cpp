// EffectStage: one effect framed by the show's own camera and per-scene state
// (demo/SceneSetup), so a still shows what the show draws of that scene.
#include "tools/still/EffectStage.h"

#include "demo/SceneSetup.h"
#include "demo/Timeline.h"
#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"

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
    return kind == flashOverlay ? 0.0f : static_cast<float>(timeline::sceneStart(kind));
}

int EffectStage::showCameraMode(float time, int configuredCamera) {
    const timeline::Row row = timeline::at(time);
    return row.assigns ? row.cameraMode : configuredCamera;
}

EffectStage::EffectStage(Kind kind) : stageKind(kind) {}

EffectStage::~EffectStage() {
    // Effects have no virtual destructor: each goes through its own type.
    delete tower;
    delete torus;
    delete fan;
    delete blobEffect;
    delete overlay;
}

void EffectStage::init(Engine& engine) {
    switch (stageKind) {
    case torusStack: torus = make<TorusStackEffect>(engine); break;
    case segmentTower: tower = make<SegmentTowerEffect>(engine); break;
    case objectFan: fan = make<ObjectFanEffect>(engine); break;
    case blob: blobEffect = make<BlobEffect>(engine); break;
    case flashOverlay: overlay = make<FlashOverlayEffect>(engine); break;
    }
}

void EffectStage::initAsTheShow(Engine& engine) {
    // Every effect, in the order the show creates them: their inits draw from
    // the C library's rand (the blob's noise, for one), so only this order
    // gives the numbers the show's effects get.
    tower = make<SegmentTowerEffect>(engine);
    torus = make<TorusStackEffect>(engine);
    fan = make<ObjectFanEffect>(engine);
    blobEffect = make<BlobEffect>(engine);
    overlay = make<FlashOverlayEffect>(engine);
}

Effect* EffectStage::effect() {
    switch (stageKind) {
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
    engine.setRenderState(RenderState::depth, RenderState::depthLess);
    engine.clear(ClearFlag::colour | ClearFlag::depth);

    // The show's mono camera, with no beat.
    float eye[3] = {0, 0, 0};
    float target[3] = {0, 0, 400};
    float up[3] = {0, 1, 0};
    float fov = 50;
    animateShowCamera(cameraMode, time, 0, eye, target, up, fov);
    loadMonoCamera(engine, eye, target, up,
                   static_cast<float>(engine.getWidth()) / static_cast<float>(engine.getHeight()));

    current->time = time;
    current->dt = dt;
    current->update();

    if (stageKind == flashOverlay)
        current->draw();
    else
        drawSceneEffect(engine, stageKind, current, 0);
    engine.setColorMask(true, true, true, true);
}
