// The show: reads "demo.xml", loads everything at start-up, then plays the fixed
// timeline of effects to the music, mono or as a two-colour stereo image. Its
// time and music come from a clock (real time unless one is set), its effects
// and the frame they are drawn in from the cast.
#pragma once

#include <memory>
#include <string>

#include "clock/ShowClock.h"
#include "demo/LookValues.h"
#include "demo/ShowBeat.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "engine/Engine.h"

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

    // Where the show's time and music come from from now on: a SteppedClock
    // for runs that draw the same frames every time. Call before run.
    void setClock(std::unique_ptr<ShowClock> clock);

    // The steps of one frame, in the order onUpdate runs them.
    void advanceTime(float dtSeconds);
    void updateBeat(const float* bands, int count);
    bool showEnded() const;
    void stepTimeline();
    float backdropOffset();
    // What the frame draws now: the moment, scene, camera mode, beat and
    // backdrop, with the image flashes.
    ShowCast::Shot shot();

protected:
    bool readConfiguration();
    bool fail(const std::string& what);

    ShowCast cast;
    XmlDocument* config = nullptr;
    int screenWidth = 0;  // the configured window size
    int screenHeight = 0;
    bool fullscreen = false;
    bool vsync = false;
    bool paused = false;
    ShowCamera camera;
    float time = 0;
    float dt = 0;
    Music* music = nullptr;
    SoundSystem* soundSystem = nullptr;
    Font* font = nullptr;
    float spectrum[ShowBeat::bandCount] = {};
    ShowBeat showBeat;
    Texture* captureTexture = nullptr;
    bool captured = false;
    bool capturing = false;
    int scene = 0;
    int cameraMode = 0;
    LookValues lookValues;  // "look.xml" as read at start

    bool configured = false;

private:
    // Draws every scene, the image layers and the capture once, unseen, with
    // the show's state left as it was.
    void rehearse();

    std::unique_ptr<ShowClock> clock;
};
