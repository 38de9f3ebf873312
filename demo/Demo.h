// The show: reads "demo.xml", loads everything at start-up, then plays the fixed
// timeline of effects to the music, mono or as a two-colour stereo image. Its
// time and music come from a clock, real time unless one is set.
#pragma once

#include <memory>
#include <string>

#include "clock/ShowClock.h"
#include "demo/ShowBeat.h"
#include "engine/Engine.h"

class SegmentTowerEffect;
class TorusStackEffect;
class ObjectFanEffect;
class BlobEffect;
class FlashOverlayEffect;
class Effect;
class XmlDocument;
class Music;
class SoundSystem;
class Font;
class Texture;

class Demo : public Engine {
public:
    Demo();
    ~Demo() override;

    void onInit() override;
    void onUpdate(float dtSeconds) override;
    void onAction(int actionCode) override;
    void onExit() override;

    // False when "demo.xml" is missing, unparsable or incomplete; the reason has
    // been written to standard error and the show must not start.
    bool isConfigured() const { return configured; }
    int configuredWidth() const { return screenWidth; }
    int configuredHeight() const { return screenHeight; }
    bool isFullscreen() const { return fullscreen; }
    bool isVsync() const { return vsync; }

    void drawScene();
    // Moves the scene's effect to the current time and draws it through the
    // mono camera or both stereo passes.
    void updateAndDrawScene();

    // Where the show's time and music come from from now on: a SteppedClock
    // for runs that draw the same frames every time. Call before run.
    void setClock(std::unique_ptr<ShowClock> clock);

    // The steps of one frame, in the order onUpdate runs them.
    void advanceTime(float dtSeconds);
    void updateBeat(const float* bands, int count);
    bool showEnded() const;
    void stepTimeline();
    float backdropOffset();
    void animateCamera();
    void setupMonoCamera();
    void setupStereoPass(int pass);

protected:
    bool readConfiguration();
    bool fail(const std::string& what);
    Effect* sceneEffect();
    void applyColourMask(int code);

    // Owned effects, in the order they are created.
    SegmentTowerEffect* tower = nullptr;
    TorusStackEffect* torus = nullptr;
    ObjectFanEffect* fan = nullptr;
    BlobEffect* blob = nullptr;
    FlashOverlayEffect* flash = nullptr;
    XmlDocument* config = nullptr;
    int screenWidth = 0;  // the configured window size
    int screenHeight = 0;
    bool fullscreen = false;
    bool vsync = false;
    bool stereo = false;
    bool paused = false;
    float eye[3] = {0, 0, 0};
    float target[3] = {0, 0, 400};
    float up[3] = {0, 1, 0};
    float focalLength = 40;
    float fov = 50;
    float eyeSeparation = 2;
    float time = 0;
    float dt = 0;
    Music* music = nullptr;
    SoundSystem* soundSystem = nullptr;
    Font* font = nullptr;
    float* spectrum = nullptr;
    ShowBeat showBeat;
    Texture* captureTexture = nullptr;
    bool captured = false;
    bool capturing = false;
    int scene = 0;
    int cameraMode = 0;
    int leftColour = 6;
    int rightColour = 6;

    bool configured = false;

private:
    // Draws every scene, the image layers and the capture once, unseen, with
    // the show's state left as it was.
    void rehearse();

    std::unique_ptr<ShowClock> clock;
};
