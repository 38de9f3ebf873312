// ShowCast: the effects in the show's order and the frame every picture of
// the show shares, with each scene's own state.
#include "demo/ShowCast.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "demo/ShowCamera.h"
#include "demo/Timeline.h"
#include "effects/BlobEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"

namespace {

const char* const sceneNames[] = {"torus", "tower", "fan", "blob"};
constexpr int sceneCount = static_cast<int>(std::size(sceneNames));

// The shape every picture of the show is made in.
constexpr int pictureAcross = 4;
constexpr int pictureDown = 3;

template <typename T>
T* make(Engine& engine) {
    T* effect = new T;
    effect->init(&engine);
    return effect;
}

// The texture alpha of a strength from 0 to 1; the files' images are opaque.
int alphaOf(float strength) {
    return static_cast<int>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 255));
}

// The effect drawn in exponential fog of that density fading to black; none
// at 0, where nothing is set and the scene draws as it always has.
void drawInFog(Engine& engine, Effect* effect, float density) {
    if (density <= 0) {
        effect->draw();
        return;
    }
    engine.setFogColor(0, 0, 0);
    engine.setFogDensity(density);
    engine.setRenderState(RenderState::fog, RenderState::fogExponential);
    effect->draw();
    engine.setRenderState(RenderState::fog, RenderState::fogOff);
}

}  // namespace

ShowCast::~ShowCast() { destroy(); }

void ShowCast::create(Engine& engine) {
    applied = Look();  // new textures, as the files have them
    madeOn = &engine;
    madeFrom = engine.markObjects();
    tower = make<SegmentTowerEffect>(engine);
    torus = make<TorusStackEffect>(engine);
    fan = make<ObjectFanEffect>(engine);
    blob = make<BlobEffect>(engine);
    flash = make<FlashOverlayEffect>(engine);
    madeTo = engine.markObjects();
}

void ShowCast::destroy() {
    // Effects have no virtual destructor: each goes through its own type.
    delete tower;
    tower = nullptr;
    delete torus;
    torus = nullptr;
    delete fan;
    fan = nullptr;
    delete blob;
    blob = nullptr;
    delete flash;
    flash = nullptr;
    if (madeOn) madeOn->releaseObjectsBetween(madeFrom, madeTo);
    madeOn = nullptr;
}

Effect* ShowCast::sceneEffect(int scene) const {
    switch (scene) {
    case torusStackScene: return torus;
    case segmentTowerScene: return tower;
    case objectFanScene: return fan;
    case blobScene: return blob;
    default: return nullptr;
    }
}

const char* ShowCast::sceneName(int scene) {
    return scene >= 0 && scene < sceneCount ? sceneNames[scene] : "";
}

int ShowCast::sceneNamed(const std::string& name) {
    for (int scene = 0; scene < sceneCount; ++scene)
        if (name == sceneNames[scene]) return scene;
    return -1;
}

void ShowCast::shapePicture(Engine& engine) { engine.setPictureAspect(pictureAcross, pictureDown); }

void ShowCast::resetFrameState(Engine& engine) {
    engine.setColorMask(true, true, true, true);
    engine.setClearColor(0);
    engine.setRenderState(RenderState::depth, RenderState::depthLess);
}

void ShowCast::drawFrame(Engine& engine, ShowCamera& camera, const Shot& shot) {
    engine.clear(ClearFlag::colour | ClearFlag::depth);
    if (shot.backdrop) {
        engine.setRenderTarget(nullptr);
        shot.backdrop->drawRect(0, static_cast<int>(shot.backdropOffset), engine.getWidth(),
                                static_cast<int>(engine.getHeight() + shot.backdropOffset), 0, 0, 1,
                                1);
    }

    look = shot.look;
    applyStrengths(look);
    camera.setLook(look);
    // Other modes keep the camera of the last animated frame.
    camera.animate(shot.cameraMode, shot.time, shot.beat);
    if (Effect* effect = sceneEffect(shot.scene)) {
        effect->time = shot.time;
        effect->dt = shot.dt;
        effect->update();
    }
    if (camera.stereo) {
        const double aspect = shot.square ? 1.0 : double(pictureAcross) / pictureDown;
        camera.loadStereoPass(engine, 0, aspect);
        drawScene(engine, shot.scene, shot.beat);
        engine.clear(ClearFlag::depth);
        camera.loadStereoPass(engine, 1, aspect);
        drawScene(engine, shot.scene, shot.beat);
    } else {
        const float aspect = shot.square ? 1.0f
                                         : static_cast<float>(engine.getWidth()) /
                                               static_cast<float>(engine.getHeight());
        camera.loadMono(engine, aspect);
        drawScene(engine, shot.scene, shot.beat);
    }
    engine.setColorMask(true, true, true, true);

    if (shot.flashes && flash) {
        flash->time = shot.time;
        flash->dt = shot.dt;
        flash->update();
        flash->draw();
    }
}

void ShowCast::drawScene(Engine& engine, int scene, float beat) {
    Effect* effect = sceneEffect(scene);
    if (!effect) return;
    switch (scene) {
    case torusStackScene:
        engine.setRenderState(RenderState::depth, RenderState::depthAlways);
        engine.setRenderState(RenderState::culling, RenderState::cullOff);
        // Straight to GL, past the state stack: the torus stack is drawn with
        // additive colour blending and no depth test.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
        engine.setMatrixMode(MatrixMode::modelView);
        engine.pushMatrix();
        engine.translate(0, 0, look.torusDistance - look.zoomBeat * std::sin(2.5f * beat));
        effect->draw();
        engine.popMatrix();
        break;
    case segmentTowerScene:
        glEnable(GL_DEPTH_TEST);
        engine.setRenderState(RenderState::depth, RenderState::depthLess);
        drawInFog(engine, effect, look.fog);
        break;
    case objectFanScene: drawInFog(engine, effect, look.fog); break;
    case blobScene: effect->draw(); break;
    default: break;
    }
}

void ShowCast::applyStrengths(const Look& wanted) {
    if (!torus || !flash) return;
    const auto fade = [](Texture* texture, float from, float to) {
        if (texture && alphaOf(from) != alphaOf(to)) texture->setAlpha(alphaOf(to), false);
    };
    for (Texture* texture : torus->flickerTextures) fade(texture, applied.flicker, wanted.flicker);
    for (Texture* texture : flash->frontImages) fade(texture, applied.flashes, wanted.flashes);
    for (Texture* texture : flash->backImages) fade(texture, applied.flashes, wanted.flashes);
    applied.flicker = wanted.flicker;
    applied.flashes = wanted.flashes;
}

void ShowCast::skipFrame(ShowCamera& camera, const Shot& shot) {
    camera.setLook(shot.look);
    camera.animate(shot.cameraMode, shot.time, shot.beat);
    if (Effect* effect = sceneEffect(shot.scene)) {
        effect->time = shot.time;
        effect->dt = shot.dt;
        effect->skipFrame(camera.stereo ? 2 : 1);
    }
    if (shot.flashes && flash) {
        flash->time = shot.time;
        flash->dt = shot.dt;
        flash->skipFrame(1);
    }
}

void ShowCast::restart() {
    for (Effect* effect :
         {static_cast<Effect*>(tower), static_cast<Effect*>(torus), static_cast<Effect*>(fan),
          static_cast<Effect*>(blob), static_cast<Effect*>(flash)})
        if (effect) effect->restart();
}

ShowCast::DrawnState ShowCast::drawnState() const {
    DrawnState state;
    state.flickerIndex = torus->flickerIndex;
    state.flickerVBottom = torus->flickerVBottom;
    state.flickerVTop = torus->flickerVTop;
    state.ribbonPhase = fan->ribbonPhase;
    std::copy_n(flash->frontSlots, FlashOverlayEffect::frontSlotCount, state.frontSlots);
    std::copy_n(flash->backSlots, FlashOverlayEffect::backSlotCount, state.backSlots);
    return state;
}

void ShowCast::restore(const DrawnState& state) {
    torus->flickerIndex = state.flickerIndex;
    torus->flickerVBottom = state.flickerVBottom;
    torus->flickerVTop = state.flickerVTop;
    fan->ribbonPhase = state.ribbonPhase;
    std::copy_n(state.frontSlots, FlashOverlayEffect::frontSlotCount, flash->frontSlots);
    std::copy_n(state.backSlots, FlashOverlayEffect::backSlotCount, flash->backSlots);
}
