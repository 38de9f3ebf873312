// The show's cast: its effects, declared once in one list of members
// (showMembers, in ShowCast.cpp) that gives their creation order, the scene
// each plays and how it is staged, the scenes' names, the moments the
// rehearsal draws and the order their states are saved in; and the frame
// every picture of the show is drawn in (clear, backdrop, camera, the scene
// with its states, the effects over every scene). The show, its capture and
// the still renderer all draw through it, so a still is the show's own
// frame. Another program can cast effects of its own (examples/).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "demo/Look.h"
#include "effects/EffectState.h"
#include "engine/DeviceCarry.h"
#include "engine/Engine.h"

class Effect;
class FlashOverlayEffect;
class ShowCamera;
class Texture;
class TorusStackEffect;

class ShowCast {
public:
    // The scene number of an effect drawn over every scene instead of as one.
    static constexpr int overEveryScene = -1;

    // One picture of the show: the moment, the scene, the camera mode and the
    // beat, and what lies around the scene.
    struct Shot {
        float time = 0;
        float dt = 0;
        int scene = -1;       // a scene of the timeline; any other number draws none
        int cameraMode = -1;  // a camera mode; any other keeps the camera as it is
        float beat = 0;
        bool square = false;          // into the 512 x 512 capture texture: square cameras
        Texture* backdrop = nullptr;  // the captured picture under the scene, if any
        float backdropOffset = 0;     // how far it has slid down the window, in pixels
        bool flashes = false;         // the image-flash overlay over the scene
        Look look;                    // the look values it is drawn with
    };

    // Everything the cast moves from frame to frame, as one value: each
    // effect's state in the cast's order, and the device settings its
    // drawing hands on to the next frame.
    struct State {
        std::vector<EffectState> effects;
        DeviceCarry device;

        size_t bytes() const;
        bool operator==(const State& other) const;
        bool operator!=(const State& other) const { return !(*this == other); }
    };

    // One member of a cast: an effect's name, the scene it plays
    // (overEveryScene for one drawn over whatever scene is on), how it is
    // made and deleted, how its scene is staged around its draw (null: drawn
    // as it is), and the moments the rehearsal draws its scene at (for one
    // over every scene, a function of its own, if any).
    struct Member {
        const char* name;
        int scene;
        Effect* (*create)(Engine& engine);
        void (*destroy)(Effect* effect);
        void (*stage)(Engine& engine, Effect& effect, const Look& look, float beat);
        std::vector<float> rehearsal;
        void (*rehearse)(Effect& effect);
    };
    // A member for an effect of type T, made and initialised on the engine.
    template <typename T>
    static Member member(const char* name, int scene, std::vector<float> rehearsal = {},
                         void (*stage)(Engine&, Effect&, const Look&, float) = nullptr,
                         void (*rehearse)(Effect&) = nullptr) {
        return {name,
                scene,
                [](Engine& engine) -> Effect* {
                    T* effect = new T;
                    effect->init(&engine);
                    return effect;
                },
                [](Effect* effect) { delete static_cast<T*>(effect); },
                stage,
                std::move(rehearsal),
                rehearse};
    }
    // The show's own cast, in the order the show creates it.
    static const std::vector<Member>& showMembers();

    explicit ShowCast(const std::vector<Member>& members = showMembers());
    ~ShowCast();
    ShowCast(const ShowCast&) = delete;
    ShowCast& operator=(const ShowCast&) = delete;

    // Creates the effects in the list's order, each one's init running on
    // `engine` before the next is made; they read their files from the
    // current file system. Their inits draw from the C library's rand, so in
    // a fresh process only this order gives the show's random layouts.
    void create(Engine& engine);
    // Deletes the effects, and then what their making left to the engine
    // (their meshes' buffers and textures), so that making the cast again
    // takes no more memory; call while the engine still lists their textures
    // and lights. The destructor does it too.
    void destroy();

    // The members, and their effects once made, in the list's order.
    const std::vector<Member>& members() const { return cast; }
    int size() const { return static_cast<int>(effects.size()); }
    Effect* effectAt(int index) const { return effects[static_cast<size_t>(index)]; }

    // The effect that plays `scene`; null for a number that is no scene.
    Effect* sceneEffect(int scene) const;
    FlashOverlayEffect* flashOverlay() const;

    // The name of a scene of the show's cast ("torus", "tower", "fan",
    // "blob"); "" for a number that is no scene.
    static const char* sceneName(int scene);
    // The scene of one of those names; -1 for any other.
    static int sceneNamed(const std::string& name);

    // The show's pictures are made 4:3 (the image flashes are painted for it,
    // the stereo frustum is 4:3). This gives the engine that shape, so that
    // in a window or video of any other shape the picture fills the largest
    // centred 4:3 area, with black bars beside or above it. Call before run.
    static void shapePicture(Engine& engine);

    // The device as a frame of the show starts: the state the engine kept
    // last (Engine::keepDeviceState), with the settings the frames before
    // handed on set again.
    void startFrame(Engine& engine) const;
    // The state every frame starts from: full colour writing, a black clear
    // colour and the depth test on with GL_LESS. The render target is the
    // caller's.
    static void resetFrameState(Engine& engine);
    // Clears colour and depth and draws the shot with its look: the backdrop,
    // the camera animated for the shot's mode, the scene's effect updated at
    // the shot's time and drawn through the mono camera or both stereo eyes,
    // full colour writing again, then the image flashes updated and drawn over it.
    void drawFrame(Engine& engine, ShowCamera& camera, const Shot& shot);
    // Draws the scene's effect with the state its member stages it in (in
    // the show: the beat moves the torus stack towards the viewer; the fan
    // and the tower stand in the look's fog, if any).
    void drawScene(Engine& engine, int scene, float beat);
    // A frame nobody sees: the changes drawFrame makes to the camera, the
    // effects, the device settings handed on and the random numbers, through
    // the same code, drawing nothing.
    void passFrame(ShowCamera& camera, const Shot& shot);

    // Draws every scene at its member's rehearsal moments, the effects over
    // every scene as their members rehearse them (the image layers in every
    // number they can come in) and a capture into `captureTexture`, if any,
    // all unseen (Engine::warmUp), with the cast's state and the random
    // numbers left as they were: the driver builds its code for every state
    // the show uses before the show starts.
    void rehearse(Engine& engine, ShowCamera& camera, Texture* captureTexture,
                  int configuredCamera);

    // Every effect back to the state its init left; nothing handed on.
    void restart();
    State saveState() const;
    void restoreState(const State& state);

private:
    // The look's strengths as the alpha of the textures they fade: set when
    // it changes, kept by the textures.
    void applyStrengths(const Look& wanted);
    TorusStackEffect* torusStack() const;

    const Member* memberOf(int scene) const;

    // The engine the effects were made on, and its lists before and after.
    Engine* madeOn = nullptr;
    Engine::ObjectMark madeFrom;
    Engine::ObjectMark madeTo;
    std::vector<Member> cast;
    std::vector<Effect*> effects;  // in the list's order, once created
    DeviceCarry device;            // what the frames so far hand on
    Look look;                     // of the shot being drawn
    Look applied;                  // the strengths the textures have now
};
