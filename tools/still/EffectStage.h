// One effect on a stage of its own: the frame the show builds around a scene
// (clear, camera, the scene's state set-up and draw) for stills and tests,
// without the music, the backdrop or the other effects.
#pragma once

#include <string>

class BlobEffect;
class Effect;
class Engine;
class FlashOverlayEffect;
class ObjectFanEffect;
class SegmentTowerEffect;
class TorusStackEffect;

class EffectStage {
public:
    // The scene numbers of the demo's timeline; the overlay is no scene.
    enum Kind { torusStack = 0, segmentTower = 1, objectFan = 2, blob = 3, flashOverlay = 4 };

    // "torus", "tower", "fan", "blob" or "flash".
    static bool parseKind(const std::string& name, Kind& out);
    static const char* kindName(Kind kind);
    // Where the effect's scene starts in the show: 0 for the opening blob and
    // the overlay, the timeline's switch times for the others.
    static float sceneStart(Kind kind);

    explicit EffectStage(Kind kind);
    ~EffectStage();
    EffectStage(const EffectStage&) = delete;
    EffectStage& operator=(const EffectStage&) = delete;

    // Creates the effect and runs its init; files come from the current file system.
    void init(Engine& engine);
    // Creates and inits all the show's effects in the show's order, so that
    // in a fresh process this stage's effect draws the same random numbers
    // as the show's (effect-still does this).
    void initAsTheShow(Engine& engine);

    // The camera mode the show runs at a demo time: the timeline's, or before
    // its first switch the configured one.
    static int showCameraMode(float time, int configuredCamera);

    // One frame at time: clears to black, sets the mono camera, hands time
    // and dt to the effect, updates it and draws it as its scene does.
    void renderFrame(Engine& engine, float time, float dt, int cameraMode = 0);

    Kind kind() const { return stageKind; }
    Effect* effect();

private:
    Kind stageKind;
    SegmentTowerEffect* tower = nullptr;
    TorusStackEffect* torus = nullptr;
    ObjectFanEffect* fan = nullptr;
    BlobEffect* blobEffect = nullptr;
    FlashOverlayEffect* overlay = nullptr;
};
