// The show: reads "demo.xml", loads everything at start-up, then plays the fixed
// timeline of effects to the music, mono or as a two-colour stereo image. Its
// time and music come from a clock (real time unless one is set), its effects
// and the frame they are drawn in from the cast.
//
// The show can be brought to any moment: the reference run is the show
// stepped from 0 s at a fixed rate (a stepped clock's, or the 60 frames a
// second the beat is tuned for), and reaching a moment puts the whole show in
// the state that run has at its frame at or just before it, by passing the
// frames before unseen (Demo.cpp, DemoTime.cpp). Development mode adds keys
// to move through the show and a line of figures, the tweak overlay for the
// look values and a screenshot key (DemoDevelopment.cpp), and loads the
// show's files again when they change, back at the same moment
// (DemoReload.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clock/ShowClock.h"
#include "demo/BeatTable.h"
#include "demo/LookValues.h"
#include "demo/RandomState.h"
#include "demo/ShowBeat.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "engine/Engine.h"

class ArchiveCheck;
class Configuration;
class FileWatcher;
class TweakOverlay;
class XmlDocument;
class Music;
class SoundSystem;
class Font;
class Texture;
class ZipFileSystem;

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

    // The music's volume in percent (0 to 100, steps of 10 with the keys) and
    // whether it is muted; the spectrum, and so the picture, is read before
    // the volume. Setting either before run applies from the first frame.
    void setVolume(int percent);
    int getVolume() const { return volumePercent; }
    void setMuted(bool muted);
    bool isMuted() const { return muted; }

    // Overrides of "demo.xml" for this run (before run): the window (a size of
    // 0 by 0 is the desktop's own, for fullscreen without a mode switch),
    // waiting for the display's refresh, and where the show starts.
    void setWindow(int width, int height, bool fullscreen);
    void setVsync(bool on) { vsync = on; }
    void setStart(float seconds);
    // At the end the show starts again from its start, picture and music
    // together; each pass draws what the first drew (before run).
    void setLooping(bool on) { loopingShow = on; }
    // How many times the show has started again.
    int passesEnded() const { return passes; }

    // Where the show's time and music come from from now on: a SteppedClock
    // for runs that draw the same frames every time. Call before run.
    void setClock(std::unique_ptr<ShowClock> clock);
    // Development mode: keys act once per press and move through the show, a
    // line of figures runs along the bottom (see README, "Working on a scene").
    // Call before run.
    void setDevelopmentMode(bool on) { developing = on; }
    bool inDevelopmentMode() const { return developing; }
    // Starts at frame `frame` of the reference run instead of the configured
    // start (before run).
    void startAtFrame(int64_t frame) { startFrame = frame; }

    // The rate of the reference run: the stepped clock's, or the rate the beat
    // is tuned for.
    int referenceRate() const;
    // The reference run's demo time after `frame` frames (a float sum of the
    // steps, as a stepped run adds them up; the first frame adds none).
    float frameTime(int64_t frame) const;
    // The reference run's frame at or just before demo time `seconds`: its
    // last frame whose time is not after it (0 before the first step).
    int64_t frameAt(double seconds) const;
    // The last frame the reference run draws before the show ends.
    int64_t lastFrame() const;

    // Brings the whole show to the reference run's frame `frame`: every
    // effect's state, the random numbers, the beat, the camera, the timeline
    // and the captured backdrop as that run has them there, the music at that
    // frame's time; the next frame drawn is that frame, pixel for pixel. It
    // passes the frames before unseen, drawing only the capture frame, into
    // the backdrop. Forwards and backwards alike; call in or after onInit.
    void reachFrame(int64_t frame);
    // The same for the frame at or just before demo time `seconds`.
    void reach(double seconds) { reachFrame(frameAt(seconds)); }
    float demoTime() const { return time; }
    bool isPaused() const { return paused; }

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
    // Reads and checks "demo.xml" into `settings`; the parsed document, or
    // null with one line on standard error.
    XmlDocument* readSettings(Configuration& settings);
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
    int volumePercent = 100;
    bool muted = false;

private:
    // Draws every scene, the image layers and the capture once, unseen, with
    // the show's state left as it was.
    void rehearse();
    // Brings the show to its start, as the run began; false when the start
    // lies past the end.
    bool startPass();
    // Hands the volume and mute to the sound system.
    void applyVolume();
    // The frame's drawing once time and beat have moved: the timeline, the
    // frame, and on the capture frame the copy shown. True for the capture frame.
    bool drawShowFrame();

    // The state just before the reference run's frame `frame`: back to how the
    // run starts, then every frame before it passed unseen. With `device`, the
    // device goes back to how the run's first frame found it and the frames
    // whose drawing leaves the device as the next finds it are drawn (unseen):
    // the last of each stretch of one kind (scene, capture, backdrop and its
    // slide) and the frame just before; the capture frame is drawn into the
    // backdrop. Without, the device is the caller's and the capture texture
    // must hold the reference run's capture already.
    void restoreFrame(int64_t frame, bool device);
    // The next frame is the reference run's frame `frame`, with its step and
    // its beat, whatever the clock says.
    void holdFrame(int64_t frame);
    // Folds this frame's music into the beat.
    void readBeat(float frameDt);
    // The music, paused with the show or not; `always` sets it even when it
    // should be as it is (after a jump).
    void followPause(bool always);

    // Development mode: the keys pressed in this frame, the figures line.
    void actOnKeys();
    void act(int action, bool shift);
    void jumpTo(int64_t frame);
    void loopIfAtOut(float frameDt);
    std::string statusText();
    void drawStatus();
    // The line of figures' bar, the tweak overlay and the watched files.
    void startDevelopment();
    // The tweak overlay's commands without a value (SAVE); its values every frame.
    bool onCommand(const std::string& command);
    // F12: the frame just drawn, before the line of figures, as a PNG.
    void writeScreenshot();
    // The reference run's frame shown now, or the one a jump leads to.
    int64_t frameShown() const;

    // Development mode: the files watched, loaded again when they change.
    void startWatching();
    void reloadChangedFiles();
    bool reloadSettings();
    // Makes the effects and font again from an archive checked whole.
    bool reloadArchive(std::unique_ptr<ZipFileSystem> archive);
    bool reloadMusic();
    // The archive's effects and font, made from the current file system as
    // at start; the show's random numbers as they are after.
    void createCast();

    std::unique_ptr<ShowClock> clock;
    std::unique_ptr<BeatTable> beatTable;

    // How the reference run starts, after onInit.
    RandomState startRandom;
    ShowCamera startCamera;
    int startScene = 0;
    int startCameraMode = 0;
    float configuredStart = 0;
    std::optional<int64_t> startFrame;
    // Whether the capture texture holds the reference run's capture frame.
    bool referenceBackdrop = false;
    // Whether the device state before the frozen frame is kept.
    bool frozenDeviceKept = false;

    // The frame the next onUpdate draws instead of the clock's, after a jump.
    struct Held {
        int64_t frame;
        float dt;
        ShowBeat beat;
    };
    std::optional<Held> held;
    bool musicPaused = false;
    bool loopingShow = false;
    int passes = 0;

    // Development mode.
    bool developing = false;
    // The keys pressed since the last frame, each with whether Shift was down.
    struct Press {
        int action;
        bool shift;
    };
    std::vector<Press> devPresses;
    bool frozen = false;  // paused with the picture held still
    int64_t frozenFrame = 0;
    int64_t loopIn = -1;  // frames of the reference run; -1 for not set
    int64_t loopOut = -1;
    bool looping = false;
    bool statusShown = true;
    Texture* statusBar = nullptr;
    std::unique_ptr<XmlDocument> tweakVariables;
    std::unique_ptr<TweakOverlay> tweak;
    bool screenshotWanted = false;
    std::unique_ptr<FileWatcher> watcher;
    std::unique_ptr<ArchiveCheck> archiveCheck;  // a changed archive being checked
    // The random numbers as the effects' inits find them.
    RandomState initRandom;
    // A reload to report once the frame it brings is drawn: what, and since when.
    std::string reloaded;
    std::chrono::steady_clock::time_point reloadStarted;
    double reloadReachSeconds = 0;  // of it, bringing the show back to the moment
};
