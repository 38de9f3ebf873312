// ShowCast: the one list of the show's effects and the frame every picture of
// the show shares, with each scene's own state.
#include "demo/ShowCast.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "demo/ShowCamera.h"
#include "demo/Timeline.h"
#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"

namespace {

// The image flashes with every number of images they can show at once, one
// to all eight: the engine sums each number of layers with its own code.
void rehearseLayers(Effect& effect) {
    auto& flashes = static_cast<FlashOverlayEffect&>(effect);
    const FlashOverlayState kept = flashes.state();
    const int slots = FlashOverlayEffect::frontSlotCount + FlashOverlayEffect::backSlotCount;
    for (int count = 1; count <= slots; ++count) {
        FlashOverlayState open;
        for (int i = 0; i < slots; ++i) {
            int& slot = i < FlashOverlayEffect::frontSlotCount
                            ? open.frontSlots[i]
                            : open.backSlots[i - FlashOverlayEffect::frontSlotCount];
            slot = i < count ? i : -1;
        }
        flashes.setState(open);
        flashes.draw();
    }
    flashes.setState(kept);
}

// The shape every picture of the show is made in.
constexpr int pictureAcross = 4;
constexpr int pictureDown = 3;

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

// The torus stack with additive colour blending and no depth test, straight
// to GL past the state stack, pushed towards the viewer by the beat.
void stageTorusStack(Engine& engine, Effect& effect, const Look& look, float beat) {
    engine.setRenderState(RenderState::depth, RenderState::depthAlways);
    engine.setRenderState(RenderState::culling, RenderState::cullOff);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    engine.setMatrixMode(MatrixMode::modelView);
    engine.pushMatrix();
    engine.translate(0, 0, look.torusDistance - look.zoomBeat * std::sin(2.5f * beat));
    effect.draw();
    engine.popMatrix();
}

// The tower with the depth test on again, in the look's fog.
void stageSegmentTower(Engine& engine, Effect& effect, const Look& look, float) {
    glEnable(GL_DEPTH_TEST);
    engine.setRenderState(RenderState::depth, RenderState::depthLess);
    drawInFog(engine, &effect, look.fog);
}

void stageInFog(Engine& engine, Effect& effect, const Look& look, float) {
    drawInFog(engine, &effect, look.fog);
}

}  // namespace

const std::vector<ShowCast::Member>& ShowCast::showMembers() {
    // Their order is the order of creation, in which the effects' inits draw
    // their random layouts, and of the saved states; a scene's number is the
    // timeline's. The rehearsal moments are where a scene's drawing takes
    // other states: the torus stack's slider and flash, the fan's text,
    // ribbons and swing, the tower before and after its slide.
    static const std::vector<Member> show = {
        member<SegmentTowerEffect>("tower", segmentTowerScene, {75, 90}, stageSegmentTower),
        member<TorusStackEffect>("torus", torusStackScene, {14.5f, 17.6f}, stageTorusStack),
        member<ObjectFanEffect>("fan", objectFanScene, {29.6f, 40, 62}, stageInFog),
        member<BlobEffect>("blob", blobScene, {0, 10.6f}),
        member<FlashOverlayEffect>("flashes", overEveryScene, {}, nullptr, rehearseLayers),
    };
    return show;
}

ShowCast::ShowCast(const std::vector<Member>& members) : cast(members) {}

size_t ShowCast::State::bytes() const {
    size_t total = sizeof(State);
    for (const EffectState& state : effects) total += sizeof(EffectState) + state.size();
    return total;
}

bool ShowCast::State::operator==(const State& other) const {
    return effects == other.effects && device == other.device;
}

ShowCast::~ShowCast() { destroy(); }

void ShowCast::create(Engine& engine) {
    destroy();
    applied = Look();  // new textures, as the files have them
    madeOn = &engine;
    madeFrom = engine.markObjects();
    device = DeviceCarry();
    for (const Member& member : cast) effects.push_back(member.create(engine));
    madeTo = engine.markObjects();
}

void ShowCast::destroy() {
    for (size_t i = 0; i < effects.size(); ++i) cast[i].destroy(effects[i]);
    effects.clear();
    if (madeOn) madeOn->releaseObjectsBetween(madeFrom, madeTo);
    madeOn = nullptr;
}

const ShowCast::Member* ShowCast::memberOf(int scene) const {
    if (scene == overEveryScene) return nullptr;
    for (const Member& member : cast)
        if (member.scene == scene) return &member;
    return nullptr;
}

Effect* ShowCast::sceneEffect(int scene) const {
    if (scene == overEveryScene) return nullptr;
    for (size_t i = 0; i < effects.size(); ++i)
        if (cast[i].scene == scene) return effects[i];
    return nullptr;
}

FlashOverlayEffect* ShowCast::flashOverlay() const {
    for (Effect* effect : effects)
        if (auto* flashes = dynamic_cast<FlashOverlayEffect*>(effect)) return flashes;
    return nullptr;
}

TorusStackEffect* ShowCast::torusStack() const {
    for (Effect* effect : effects)
        if (auto* torus = dynamic_cast<TorusStackEffect*>(effect)) return torus;
    return nullptr;
}

const char* ShowCast::sceneName(int scene) {
    for (const Member& member : showMembers())
        if (member.scene == scene && scene != overEveryScene) return member.name;
    return "";
}

int ShowCast::sceneNamed(const std::string& name) {
    for (const Member& member : showMembers())
        if (member.scene != overEveryScene && name == member.name) return member.scene;
    return -1;
}

void ShowCast::shapePicture(Engine& engine) { engine.setPictureAspect(pictureAcross, pictureDown); }

void ShowCast::startFrame(Engine& engine) const { engine.startFrameFrom(device); }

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
    Effect* effect = sceneEffect(shot.scene);
    if (effect) {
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
    if (effect) effect->handOn(device);
    engine.setColorMask(true, true, true, true);

    if (!shot.flashes) return;
    for (size_t i = 0; i < effects.size(); ++i) {
        if (cast[i].scene != overEveryScene) continue;
        Effect* over = effects[i];
        over->time = shot.time;
        over->dt = shot.dt;
        over->update();
        over->draw();
        over->handOn(device);
    }
}

void ShowCast::drawScene(Engine& engine, int scene, float beat) {
    Effect* effect = sceneEffect(scene);
    if (!effect) return;
    const Member* member = memberOf(scene);
    if (member->stage)
        member->stage(engine, *effect, look, beat);
    else
        effect->draw();
}

void ShowCast::passFrame(ShowCamera& camera, const Shot& shot) {
    camera.setLook(shot.look);
    camera.animate(shot.cameraMode, shot.time, shot.beat);
    if (Effect* effect = sceneEffect(shot.scene)) {
        effect->time = shot.time;
        effect->dt = shot.dt;
        effect->pass(camera.stereo ? 2 : 1);
        effect->handOn(device);
    }
    if (!shot.flashes) return;
    for (size_t i = 0; i < effects.size(); ++i) {
        if (cast[i].scene != overEveryScene) continue;
        Effect* over = effects[i];
        over->time = shot.time;
        over->dt = shot.dt;
        over->pass(1);
        over->handOn(device);
    }
}

void ShowCast::rehearse(Engine& engine, ShowCamera& camera, Texture* captureTexture,
                        int configuredCamera) {
    // What the draws below change in the show's own state, to be put back.
    const ShowCamera savedCamera = camera;
    const State saved = saveState();
    // The effects' random choices come from a scratch generator, so the show
    // draws the same numbers as without the rehearsal.
    static char scratch[128];
    char* showRandom = initstate(1, scratch, sizeof scratch);

    // Nothing that moves with elapsed time moves: dt is 0.
    auto drawAt = [&](int scene, float at, bool square, bool backdrop) {
        Shot take;
        take.time = at;
        take.scene = scene;
        take.cameraMode = timeline::cameraModeAt(at, configuredCamera);
        take.square = square;
        if (backdrop) {
            take.backdrop = captureTexture;
            take.backdropOffset = static_cast<float>(engine.getHeight() / 2);
        }
        resetFrameState(engine);
        drawFrame(engine, camera, take);
    };

    engine.warmUp([&] {
        for (size_t i = 0; i < effects.size(); ++i)
            for (float at : cast[i].rehearsal)
                drawAt(cast[i].scene, at, false, at > timeline::slideStart);
        for (size_t i = 0; i < effects.size(); ++i)
            if (cast[i].rehearse) cast[i].rehearse(*effects[i]);

        // The capture frame: a square picture into the capture texture, copied
        // out when the target is switched away and shown over the window.
        if (!captureTexture) return;
        engine.setRenderTarget(captureTexture);
        drawAt(objectFanScene, 67.9f, true, false);
        for (size_t i = 0; i < effects.size(); ++i)
            if (cast[i].scene == overEveryScene) effects[i]->draw();
        engine.setRenderTarget(nullptr);
        captureTexture->drawRect(0, 0, engine.getWidth(), engine.getHeight(), 0, 0, 1, 1);
    });

    setstate(showRandom);
    camera = savedCamera;
    restoreState(saved);
}

void ShowCast::applyStrengths(const Look& wanted) {
    TorusStackEffect* torus = torusStack();
    FlashOverlayEffect* flashes = flashOverlay();
    if (!torus || !flashes) return;
    const auto fade = [](Texture* texture, float from, float to) {
        if (texture && alphaOf(from) != alphaOf(to)) texture->setAlpha(alphaOf(to), false);
    };
    for (Texture* texture : torus->flickerTextures) fade(texture, applied.flicker, wanted.flicker);
    for (Texture* texture : flashes->frontImages) fade(texture, applied.flashes, wanted.flashes);
    for (Texture* texture : flashes->backImages) fade(texture, applied.flashes, wanted.flashes);
    applied.flicker = wanted.flicker;
    applied.flashes = wanted.flashes;
}

void ShowCast::restart() {
    for (Effect* effect : effects) effect->restart();
    device = DeviceCarry();
}

ShowCast::State ShowCast::saveState() const {
    State state;
    state.effects.reserve(effects.size());
    for (const Effect* effect : effects) state.effects.push_back(effect->saveState());
    state.device = device;
    return state;
}

void ShowCast::restoreState(const State& state) {
    if (state.effects.size() != effects.size()) return;
    for (size_t i = 0; i < effects.size(); ++i) effects[i]->restoreState(state.effects[i]);
    device = state.device;
}
