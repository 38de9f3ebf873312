// Development mode (dozivi --dev): keys that act once per press to move
// through the show, hold it still, step it frame by frame and loop a
// stretch of it; a line of figures along the bottom of the window, also
// written to standard output after every key; the tweak overlay for the look
// values and their keys (NAME VALUE, KEY NAME VALUE [STEP|LINEAR|SMOOTH|
// RAMP], DEL NAME, SAVE); the timeline strip (T) that a click or a drag
// moves through; a sync editor's link (--sync, C to connect again); F12 for
// the frame as a PNG; and the show's three files, "look.xml" and the tracks
// watched and loaded again when they change, back at the same frame. A
// changed file is checked whole first (the archive on the side, while the
// show plays on); one that cannot be used leaves the show as it was and says
// so in one line. It reads the show's parts and acts on it only through
// ShowControl.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo/Look.h"
#include "demo/StatusLine.h"
#include "demo/TimelineStrip.h"

class ArchiveCheck;
class DataFolder;
class Engine;
class FileWatcher;
class LookTracks;
class LookValues;
class ReferenceRun;
class Show;
class ShowAssets;
class ShowControl;
class SyncEditorLink;
class TweakOverlay;
class XmlDocument;

class DevelopmentMode {
public:
    DevelopmentMode(Engine& engine, ShowControl& control, const Show& show, const ReferenceRun& run,
                    LookValues& looks, LookTracks& tracks, const ShowAssets& assets,
                    const DataFolder& data);
    ~DevelopmentMode();
    DevelopmentMode(const DevelopmentMode&) = delete;
    DevelopmentMode& operator=(const DevelopmentMode&) = delete;

    // The figures' bar, the tweak overlay and the watched files.
    void start();
    // Connects to a sync editor at host:port (C connects there again).
    void connectSyncEditor(const std::string& host, int port);
    // A key or mouse button pressed since the last frame, with whether Shift
    // was down.
    void press(int action, bool shift);
    // Before the frame: the keys pressed, the files changed, the look values
    // and keys the overlay set, what the sync editor sent.
    void beforeFrame();
    // The loop's out frame is the last of a pass: a frame that would come
    // after it, at time `coming`, goes back to the in frame.
    void loopIfPast(float coming);
    // After the frame: F12's picture, the strip, the line of figures, a
    // reload's report, the row told to the sync editor.
    void afterFrame();
    // Stops watching the files and closes the sync editor's link.
    void stop();

    // The line of figures as it stands.
    std::string statusText() const;

private:
    struct Press {
        int action;
        bool shift;
    };

    void act(const Press& press);
    // The left button held this frame: a press on the strip goes to the
    // moment under the pointer, and so does every move while it is held.
    void pointAt();
    // The tweak overlay's commands without a value (SAVE).
    bool onCommand(const std::string& command);
    // The overlay's KEY and DEL lines, taken out of its document and done.
    void takeKeyCommands();
    void keyCommand(const std::string& arguments);
    void deleteCommand(const std::string& arguments);
    void saveTracks();
    // What the sync editor sent since the last frame, done in order.
    void followSyncEditor();
    // The first frame of the reference run on row `row` or after it.
    int64_t frameOfRow(int row) const;
    // Holds the picture still where it is, or lets it go on.
    void hold();
    void play();
    // The demo time the next frame shows.
    double shownTime() const;
    // F12: the frame just drawn, before the line of figures, as a PNG.
    void writeScreenshot();
    void printStatus();
    // Each changed file loaded again; back to the frame shown, held still
    // or looping as it was.
    void reloadChangedFiles();
    void startWatching();

    Engine& engine;
    ShowControl& control;
    const Show& show;
    const ReferenceRun& run;
    LookValues& looks;
    LookTracks& tracks;
    const ShowAssets& assets;
    const DataFolder& data;
    std::vector<Press> presses;  // since the last frame, in order
    int64_t loopIn = -1;         // frames of the reference run; -1 for not set
    int64_t loopOut = -1;
    bool looping = false;
    StatusLine status;
    TimelineStrip strip;
    // A press on the strip held down: the column it went to last.
    bool dragging = false;
    int dragColumn = -1;
    int pressColumn = -1;     // where the press went, told then
    bool buttonHeld = false;  // this frame
    std::unique_ptr<XmlDocument> tweakVariables;
    std::unique_ptr<TweakOverlay> tweak;
    bool screenshotWanted = false;
    std::unique_ptr<FileWatcher> watcher;
    std::unique_ptr<ArchiveCheck> archiveCheck;  // a changed archive being checked
    // A reload to report once the frame it brings is drawn: what, since when,
    // and how long of it went to bringing the show back to the moment.
    std::string reloaded;
    std::chrono::steady_clock::time_point reloadStarted;
    double reloadReachSeconds = 0;
    // The sync editor's link, where it goes, and the row it was told last.
    std::unique_ptr<SyncEditorLink> sync;
    std::string syncHost = "127.0.0.1";
    int syncPort = 0;
    int toldRow = -1;
    // The look the capture frame had when the backdrop was last drawn.
    Look captureLook;
};
