// Development mode (dozivi --dev): keys that act once per press to move
// through the show, hold it still, step it frame by frame and loop a
// stretch of it; a line of figures along the bottom of the window, also
// written to standard output after every key; the tweak overlay for the look
// values (NAME VALUE, SAVE); F12 for the frame as a PNG; and the show's three
// files watched and loaded again when they change, back at the same frame.
// It reads the show's parts and acts on it only through ShowControl.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo/StatusLine.h"

class DataFolder;
class Engine;
class FileWatcher;
class LookValues;
class ReferenceRun;
class Show;
class ShowAssets;
class ShowControl;
class TweakOverlay;
class XmlDocument;

class DevelopmentMode {
public:
    DevelopmentMode(Engine& engine, ShowControl& control, const Show& show, const ReferenceRun& run,
                    LookValues& looks, const ShowAssets& assets, const DataFolder& data);
    ~DevelopmentMode();
    DevelopmentMode(const DevelopmentMode&) = delete;
    DevelopmentMode& operator=(const DevelopmentMode&) = delete;

    // The figures' bar, the tweak overlay and the watched files.
    void start();
    // A key pressed since the last frame, with whether Shift was down.
    void press(int action, bool shift);
    // Before the frame: the keys pressed, the files changed, the look values
    // the overlay set.
    void beforeFrame();
    // The loop's out frame is the last of a pass: the next goes back to the in
    // frame, given the clock's step for the coming frame.
    void loopIfAtOut(float frameDt);
    // After the frame: F12's picture, the line of figures, a reload's report.
    void afterFrame();
    // Stops watching the files.
    void stop();

private:
    struct Press {
        int action;
        bool shift;
    };

    void act(const Press& press);
    // The tweak overlay's commands without a value (SAVE).
    bool onCommand(const std::string& command);
    // F12: the frame just drawn, before the line of figures, as a PNG.
    void writeScreenshot();
    std::string statusText() const;
    // Each changed file loaded again; back to the frame shown, held still
    // or looping as it was.
    void reloadChangedFiles();
    void startWatching();

    Engine& engine;
    ShowControl& control;
    const Show& show;
    const ReferenceRun& run;
    LookValues& looks;
    const ShowAssets& assets;
    const DataFolder& data;
    std::vector<Press> presses;  // since the last frame, in order
    int64_t loopIn = -1;         // frames of the reference run; -1 for not set
    int64_t loopOut = -1;
    bool looping = false;
    StatusLine status;
    std::unique_ptr<XmlDocument> tweakVariables;
    std::unique_ptr<TweakOverlay> tweak;
    bool screenshotWanted = false;
    std::unique_ptr<FileWatcher> watcher;
    // A reload to report once the frame it brings is drawn: what, since when,
    // and how long of it went to bringing the show back to the moment.
    std::string reloaded;
    std::chrono::steady_clock::time_point reloadStarted;
    double reloadReachSeconds = 0;
};
