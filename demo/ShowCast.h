// The show's cast: the five effects in the order the show creates them, the
// scene each plays and the scenes' names, and the frame every picture of the
// show is drawn in (clear, backdrop, camera, the scene with its states, the
// image flashes). The show, its capture and the still renderer all draw
// through it, so a still is the show's own frame.
#pragma once

#include <string>

#include "demo/Look.h"
#include "effects/FlashOverlayEffect.h"
#include "engine/Engine.h"

class BlobEffect;
class Effect;
class ObjectFanEffect;
class SegmentTowerEffect;
class ShowCamera;
class Texture;
class TorusStackEffect;

class ShowCast {
public:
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

    // The effect state that drawing moves (the torus stack's flicker, the
    // fan's ribbon phase, the overlay's slots), to put back after frames
    // nobody sees.
    struct DrawnState {
        int flickerIndex = 0;
        float flickerVBottom = 0;
        float flickerVTop = 1;
        float ribbonPhase = -1;
        int frontSlots[FlashOverlayEffect::frontSlotCount] = {};
        int backSlots[FlashOverlayEffect::backSlotCount] = {};
    };

    ShowCast() = default;
    ~ShowCast();
    ShowCast(const ShowCast&) = delete;
    ShowCast& operator=(const ShowCast&) = delete;

    // Creates the five effects in the show's order (tower, torus stack, fan,
    // blob, image flashes), each one's init running on `engine` before the
    // next is made; they read their files from the current file system. Their
    // inits draw from the C library's rand, so in a fresh process only this
    // order gives the show's random layouts.
    void create(Engine& engine);
    // Deletes the effects, and then what their making left to the engine
    // (their meshes' buffers and textures), so that making the cast again
    // takes no more memory; call while the engine still lists their textures
    // and lights. The destructor does it too.
    void destroy();

    // The effect that plays `scene`; null for a number that is no scene.
    Effect* sceneEffect(int scene) const;
    FlashOverlayEffect* flashOverlay() const { return flash; }

    // "torus", "tower", "fan" or "blob"; "" for a number that is no scene.
    static const char* sceneName(int scene);
    // The scene of one of those names; -1 for any other.
    static int sceneNamed(const std::string& name);

    // The show's pictures are made 4:3 (the image flashes are painted for it,
    // the stereo frustum is 4:3). This gives the engine that shape, so that
    // in a window or video of any other shape the picture fills the largest
    // centred 4:3 area, with black bars beside or above it. Call before run.
    static void shapePicture(Engine& engine);

    // The state every frame starts from: full colour writing, a black clear
    // colour and the depth test on with GL_LESS. The render target is the
    // caller's.
    static void resetFrameState(Engine& engine);
    // Clears colour and depth and draws the shot with its look: the backdrop,
    // the camera animated for the shot's mode, the scene's effect updated at the shot's
    // time and drawn through the mono camera or both stereo eyes, full colour
    // writing again, then the image flashes updated and drawn over it.
    void drawFrame(Engine& engine, ShowCamera& camera, const Shot& shot);
    // Draws the scene's effect with the state that scene needs: the beat
    // moves the torus stack towards the viewer, other scenes ignore it; the
    // fan and the tower stand in the look's fog, if any.
    void drawScene(Engine& engine, int scene, float beat);

    // A frame nobody sees: exactly the changes drawFrame makes to the camera,
    // the effects and the random numbers for the shot, drawing nothing.
    void skipFrame(ShowCamera& camera, const Shot& shot);
    // Every effect back to the state its init left.
    void restart();

    DrawnState drawnState() const;
    void restore(const DrawnState& state);

private:
    // The look's strengths as the alpha of the textures they fade: set when
    // it changes, kept by the textures.
    void applyStrengths(const Look& wanted);

    // The engine the effects were made on, and its lists before and after.
    Engine* madeOn = nullptr;
    Engine::ObjectMark madeFrom;
    Engine::ObjectMark madeTo;
    Look look;     // of the shot being drawn
    Look applied;  // the strengths the textures have now
    SegmentTowerEffect* tower = nullptr;
    TorusStackEffect* torus = nullptr;
    ObjectFanEffect* fan = nullptr;
    BlobEffect* blob = nullptr;
    FlashOverlayEffect* flash = nullptr;
};
