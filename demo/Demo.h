// The show: reads "demo.xml", loads everything at start-up, then plays the fixed
// timeline of effects to the music, mono or as a two-colour stereo image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

    // Receives each frame's new music in a stepped run: interleaved 16-bit
    // stereo at 44.1 kHz.
    using AudioOut = std::function<void(const int16_t* samples, int frames)>;
    // Plays the show stepped instead of in real time: every frame advances
    // demo time by exactly 1 / framesPerSecond and the music is mixed offline
    // in step with it, from the configured start on, so every run draws the
    // same frames and the beat is the music's at each frame's time. Each
    // frame's new music goes to `audio` when given. Call before run.
    void playStepped(int framesPerSecond, AudioOut audio = nullptr);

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
    void mixMusicUpTo(double seconds, bool deliver);
    // Draws every scene, the image layers and the capture once, unseen, with
    // the show's state left as it was.
    void rehearse();

    int steppedRate = 0;  // frames per second of a stepped run, 0 when real-time
    AudioOut audioOut;
    int64_t steppedFrames = 0;  // unpaused frames after the first
    float startTime = 0;
    int64_t mixedFrames = 0;  // audio frames mixed in a stepped run
};
