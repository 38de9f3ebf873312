// The show as a program: reads "demo.xml" from its data folder, loads everything at start-up, then
// plays the fixed timeline of effects to the music, mono or as a two-colour
// stereo image. Demo composes the parts that each do one job: the settings
// (ShowSettings), the files' assets (ShowAssets), the sound (ShowAudio), the
// show's state and its frame (Show), the reference run with its checkpoints
// (ReferenceRun) and, when asked for, the development mode (DevelopmentMode).
// Its time and music come from a clock (real time unless one is set).
//
// The show can be brought to any moment: reaching a frame of the reference
// run (the show stepped from 0 s at a fixed rate) restores the state that run
// has there from its nearest checkpoint, and the next frame drawn is that
// run's frame, pixel for pixel, with the music at its time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clock/ShowClock.h"
#include "demo/LookTracks.h"
#include "demo/LookValues.h"
#include "demo/ReferenceRun.h"
#include "demo/Show.h"
#include "demo/ShowAssets.h"
#include "demo/ShowAudio.h"
#include "demo/ShowControl.h"
#include "demo/ShowSettings.h"
#include "engine/Engine.h"
#include "resources/DataFolder.h"

class DevelopmentMode;
class Font;

class Demo : public Engine, public ShowControl {
public:
    // The show of the files in `data` (by default the working directory's).
    explicit Demo(const DataFolder& data = DataFolder());
    ~Demo() override;

    void onInit() override;
    void onUpdate(float dtSeconds) override;
    void onAction(int actionCode) override;
    void onExit() override;

    // False when "demo.xml" is missing, unparsable or incomplete; the reason has
    // been written to standard error and the show must not start.
    bool isConfigured() const { return settings.isRead(); }
    int configuredWidth() const { return window.width; }
    int configuredHeight() const { return window.height; }
    bool isFullscreen() const { return window.fullscreen; }
    bool isVsync() const { return window.vsync; }

    // The music's volume in percent (0 to 100, steps of 10 with the keys) and
    // whether it is muted; the spectrum, and so the picture, is read before
    // the volume. Setting either before run applies from the first frame.
    void setVolume(int percent) { sound.setVolume(percent); }
    int getVolume() const { return sound.volume(); }
    void setMuted(bool muted) { sound.setMuted(muted); }
    bool isMuted() const { return sound.isMuted(); }

    // Overrides of "demo.xml" for this run (before run): the window (a size of
    // 0 by 0 is the desktop's own, for fullscreen without a mode switch),
    // waiting for the display's refresh, and where the show starts.
    void setWindow(int width, int height, bool fullscreen);
    void setVsync(bool on) { window.vsync = on; }
    void setStart(float seconds);
    // At the end the show starts again from its start, picture and music
    // together; each pass draws what the first drew (before run).
    void setLooping(bool on) { loopingShow = on; }
    // How many times the show has started again.
    int passesEnded() const { return passes; }

    // Where the show's time and music come from from now on: a SteppedClock
    // for runs that draw the same frames every time. Call before reference.
    void setClock(std::unique_ptr<ShowClock> clock);
    // Development mode: keys act once per press and move through the show, a
    // line of figures runs along the bottom (docs/development-mode.md).
    // Call before reference.
    void setDevelopmentMode(bool on) { developing = on; }
    bool inDevelopmentMode() const { return developing; }
    // Starts at frame `frame` of the reference run instead of the configured
    // start (before run).
    void startAtFrame(int64_t frame) { startFrame = frame; }
    // Development mode connects to a sync editor there at start (before run).
    void setSyncEditor(const std::string& host, int port) { syncEditor = {host, port}; }

    // The reference run's rate, its frames' times and the frame nearest to a
    // moment (ReferenceRun).
    int referenceRate() const;
    float frameTime(int64_t frame) const { return reference.frameTime(frame); }
    int64_t frameAt(double seconds) const { return reference.frameAt(seconds); }
    int64_t lastFrame() const { return reference.lastFrame(); }
    const ReferenceRun& referenceRun() const { return reference; }

    // Brings the whole show to the reference run's frame `frame` (clamped to
    // the run): the next frame drawn is that frame, pixel for pixel, with the
    // music at its time. Forwards and backwards alike; call in or after onInit.
    void reachFrame(int64_t frame) override;
    // The same for the frame nearest to demo time `seconds`.
    void reach(double seconds) { reachFrame(frameAt(seconds)); }
    // Holds the picture still on the reference run's frame `frame`, the music
    // paused: every frame draws that frame again from its own saved state.
    void holdStill(int64_t frame) override;
    // Lets a held picture go: the show plays on from the frame after it.
    void letGo() override;
    // The backdrop is captured again, with the look as it is now, before the
    // next frame that shows it; a frame past the capture is reached again.
    void redrawBackdrop() override;
    bool isHeldStill() const override { return still.has_value(); }
    // Whether the next frame is one a jump or a held picture fixed, rather
    // than the clock's.
    bool frameFixed() const override { return still || held; }
    // The reference run's frame the next frame shows when a jump or a held
    // picture fixes it; otherwise the run's frame nearest to the show's time.
    int64_t frameShown() const override;

    float demoTime() const { return theShow.now.time; }
    bool isPaused() const override { return paused; }
    Show& show() { return theShow; }
    const Show& show() const { return theShow; }
    // The look values without keys ("look.xml", the overlay's), and the
    // tracks that move the look over time; a frame is drawn with the look
    // the tracks give at its demo time.
    LookValues& lookValues() { return looks; }
    LookTracks& lookTracks() { return tracks; }
    Font* font() const { return assets.font(); }

    // Loads a changed file again while the show runs (development mode):
    // false, with one line and the show as it was, when the new file cannot
    // be used. The reference run begins again; the caller reaches back.
    bool reloadSettings() override;
    bool reloadArchive(std::unique_ptr<ZipFileSystem> archive) override;
    bool reloadMusic() override;

protected:
    // The frame's time and beat: the held frame's after a jump, the stepped
    // clock's frame with the reference run's music, or the clock's time and
    // the music's spectrum; while paused the time stands.
    void moveTime(double clockTime);
    // The reference run starts from the show's start as loaded now.
    void beginRun();

    Show theShow;
    ReferenceRun reference;

private:
    // Brings the show to its start, as the run began; false when the start
    // lies past the end.
    bool startPass();
    // The loaded archive's effects and font, the driver's code for them built
    // and the show's random numbers put back as they were.
    void loadCast(ZipFileSystem& archive);
    // The show's settings as the reference run starts with them: the
    // camera's stereo and eyes, the scene and camera until the first switch.
    void applySettings(ShowMoment& start) const;

    struct Window {
        int width = 0;
        int height = 0;
        bool fullscreen = false;
        bool vsync = false;
    };

    DataFolder data;
    ShowSettings settings;
    ShowAssets assets;
    ShowAudio sound;
    LookValues looks;          // "look.xml" as read at start, and as tuned since
    LookTracks tracks{looks};  // "tracks.rocket", and as keyed since
    std::unique_ptr<ShowClock> clock;
    std::unique_ptr<DevelopmentMode> development;
    Window window;
    float configuredStart = 0;
    std::optional<int64_t> startFrame;
    std::optional<std::pair<std::string, int>> syncEditor;  // host and port
    bool paused = false;
    bool developing = false;
    bool loopingShow = false;
    int passes = 0;
    // The frame the next onUpdate draws instead of the clock's, after a jump.
    std::optional<int64_t> held;
    // A picture held still: its frame and the state just before it.
    struct Still {
        int64_t frame;
        ShowState state;
    };
    std::optional<Still> still;
};
