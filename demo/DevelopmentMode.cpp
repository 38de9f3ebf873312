// DevelopmentMode: every key's effect goes through Demo's jumps, so the
// frame shown after it is the reference run's, exactly.
#include "demo/DevelopmentMode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "demo/LookTracks.h"
#include "demo/LookValues.h"
#include "demo/ReferenceRun.h"
#include "demo/Show.h"
#include "demo/ShowControl.h"
#include "demo/Screenshot.h"
#include "demo/ShowAssets.h"
#include "demo/SyncEditorLink.h"
#include "engine/Engine.h"
#include "demo/ShowSettings.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "overlay/TweakOverlay.h"
#include "resources/ArchiveCheck.h"
#include "resources/DataFolder.h"
#include "resources/FileData.h"
#include "resources/FileWatcher.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"
#include "resources/ZipFileSystem.h"

namespace {

// Where Page Up and Page Down go: the start and every cue of the timeline.
constexpr double bookmarks[] = {0, timeline::torusStackStart, timeline::objectFanStart,
                                timeline::captureTime, static_cast<double>(timeline::slideStart)};

// What End goes to: this long before the end.
constexpr double endLead = 5;

// The overlay's document: the values it sets go below <variables>.
const char tweakDocument[] = "<look><variables/></look>";

// The overlay's commands for keys, which it hands on as variables of these
// names: KEY NAME VALUE [INTERPOLATION] and DEL NAME.
const char* const keyCommandName = "KEY";
const char* const deleteCommandName = "DEL";

bool sameLook(const Look& a, const Look& b) {
    for (const LookValues::Entry& entry : LookValues::entries())
        if (a.*entry.member != b.*entry.member) return false;
    return true;
}

// A value as the line of figures and the overlay's answers show it.
std::string valueText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

}  // namespace

DevelopmentMode::DevelopmentMode(Engine& engine, ShowControl& control, const Show& show,
                                 const ReferenceRun& run, LookValues& looks, LookTracks& tracks,
                                 const ShowAssets& assets, const DataFolder& data)
    : engine(engine),
      control(control),
      show(show),
      run(run),
      looks(looks),
      tracks(tracks),
      assets(assets),
      data(data),
      syncPort(SyncEditorLink::defaultPort) {}

DevelopmentMode::~DevelopmentMode() = default;

void DevelopmentMode::start() {
    status.create(engine);

    const FileData text("tweak", tweakDocument, sizeof tweakDocument - 1);
    tweakVariables.reset(parseXmlDocument(&text));
    tweak = std::make_unique<TweakOverlay>(tweakVariables.get());
    tweak->setCommandHandler([this](const std::string& command) { return onCommand(command); });
    engine.setOverlay(tweak.get());

    startWatching();
    captureLook = tracks.at(run.frameTime(run.frameAt(timeline::captureTime) + 1));
}

void DevelopmentMode::stop() {
    watcher.reset();
    archiveCheck.reset();
    sync.reset();
}

void DevelopmentMode::connectSyncEditor(const std::string& host, int port) {
    syncHost = host;
    syncPort = port;
    std::vector<std::string> names;
    for (int i = 0; i < LookTracks::count(); ++i) names.push_back(LookTracks::nameOf(i));
    if (!sync) sync = std::make_unique<SyncEditorLink>(names);
    sync->connect(host, port);
}

void DevelopmentMode::press(int action, bool shift) { presses.push_back({action, shift}); }

void DevelopmentMode::beforeFrame() {
    // Every press since the last frame, in order; the left button comes in
    // every frame it is held.
    std::vector<Press> pressed;
    pressed.swap(presses);
    buttonHeld = false;
    for (const Press& press : pressed) {
        if (press.action == ActionCode::leftButton)
            pointAt();
        else
            act(press);
    }
    if (dragging && !buttonHeld) {
        // A drag says where it ended; a click said it already.
        dragging = false;
        if (dragColumn != pressColumn) printStatus();
    }
    reloadChangedFiles();
    followSyncEditor();
    if (tweak) {
        takeKeyCommands();
        for (const std::string& name : looks.follow(tweakVariables.get())) {
            const int index = LookTracks::indexOf(name);
            if (index >= 0 && !tracks.track(index).empty())
                std::fprintf(stderr,
                             "dozivi --dev: %s has keys, which decide it; KEY %s %s keys it "
                             "here\n",
                             name.c_str(), name.c_str(), valueText(looks.value(name)).c_str());
        }
    }
    // A capture drawn with another look than the capture frame has now is
    // drawn again.
    const Look atCapture = tracks.at(run.frameTime(run.frameAt(timeline::captureTime) + 1));
    if (!sameLook(atCapture, captureLook)) {
        captureLook = atCapture;
        control.redrawBackdrop();
    }
}

void DevelopmentMode::afterFrame() {
    if (screenshotWanted) writeScreenshot();
    const int statusHeight = status.isShown() ? status.height(assets.font()) : 0;
    strip.draw(engine, engine.getHeight() - statusHeight, run, tracks, {loopIn, loopOut, looping},
               show.now.time);
    status.draw(engine, assets.font(), statusText());
    // The sync editor follows the row shown.
    if (sync && sync->isOpen()) {
        const int row = static_cast<int>(std::floor(tracks.rowAt(show.now.time)));
        if (row != toldRow) sync->sendRow(row);
        toldRow = row;
    }
    if (reloaded.empty()) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reloadStarted).count();
    std::printf("dozivi --dev: %s loaded again in %.2f s (%.2f s of it reaching the moment); %s\n",
                reloaded.c_str(), seconds, reloadReachSeconds, statusText().c_str());
    std::fflush(stdout);
    reloaded.clear();
}

bool DevelopmentMode::onCommand(const std::string& command) {
    // The overlay's messages go to standard error, with the look values' own.
    if (command == "SAVE") {
        // Where the show reads them at start: the data folder worked in, or
        // the user's own folder.
        const std::string path = data.userFile(LookValues::fileName);
        if (!makeFolders(data.userFolder()))
            std::fprintf(stderr, "%s: cannot make the folder \"%s\" for the look values\n",
                         program_invocation_short_name, data.userFolder().c_str());
        else if (looks.save(path))
            std::fprintf(stderr, "dozivi --dev: the look values are saved in \"%s\"\n",
                         path.c_str());
        // The tracks too, once there are any to keep or a file to keep up.
        if (tracks.hasKeys() || tracks.fromFile()) saveTracks();
    } else {
        std::fprintf(stderr,
                     "dozivi --dev: %s is no command; SAVE, NAME VALUE for a look value, KEY "
                     "NAME VALUE [STEP|LINEAR|SMOOTH|RAMP] or DEL NAME for its keys\n",
                     command.c_str());
    }
    return true;
}

void DevelopmentMode::saveTracks() {
    const std::string path = data.userFile(LookTracks::fileName);
    if (!makeFolders(data.userFolder()))
        std::fprintf(stderr, "%s: cannot make the folder \"%s\" for the tracks\n",
                     program_invocation_short_name, data.userFolder().c_str());
    else if (tracks.save(path))
        std::fprintf(stderr, "dozivi --dev: the tracks are saved in \"%s\"\n", path.c_str());
}

void DevelopmentMode::takeKeyCommands() {
    XmlNode* root = tweakVariables ? tweakVariables->root() : nullptr;
    XmlNode* list = root ? root->findElement("variables") : nullptr;
    if (!list) return;
    // Each line typed is one element, taken out once done, so the same line
    // typed again is done again.
    for (;;) {
        XmlNode* line = nullptr;
        for (XmlNode* element : list->children())
            if (element->name() == keyCommandName || element->name() == deleteCommandName) {
                line = element;
                break;
            }
        if (!line) return;
        const XmlAttribute* value = line->findAttribute("value");
        const std::string arguments = value ? value->value() : "";
        const bool key = line->name() == keyCommandName;
        list->removeChild(line);
        if (key)
            keyCommand(arguments);
        else
            deleteCommand(arguments);
    }
}

void DevelopmentMode::keyCommand(const std::string& arguments) {
    std::istringstream words(arguments);
    std::string name, value, how, more;
    words >> name >> value >> how >> more;
    const int index = LookTracks::indexOf(name);
    Interpolation interpolation = Interpolation::linear;
    std::string problem;
    LookValues scratch;  // the overlay's own rules for a value
    if (index < 0 || value.empty() || !more.empty() ||
        (!how.empty() && !interpolationNamed(how, interpolation))) {
        std::fprintf(stderr,
                     "dozivi --dev: KEY %s is not KEY NAME VALUE [STEP|LINEAR|SMOOTH|RAMP] for a "
                     "look value\n",
                     arguments.c_str());
        return;
    }
    if (!scratch.set(name, value, problem)) {
        std::fprintf(stderr, "dozivi --dev: KEY %s %s %s; no key is set\n", name.c_str(),
                     value.c_str(), problem.c_str());
        return;
    }
    const double at = shownTime();
    const int row = tracks.nearestRow(at);
    // Without a word for it, a key keeps the interpolation of the key it
    // replaces, or runs on in a straight line.
    if (how.empty()) {
        const TrackKey* existing = tracks.track(index).keyAt(row);
        interpolation = existing ? existing->interpolation : Interpolation::linear;
    }
    tracks.setKey(index, {row, scratch.value(name), interpolation});
    std::fprintf(stderr, "dozivi --dev: %s keyed to %s at %.2f s (row %d, %s)\n", name.c_str(),
                 valueText(scratch.value(name)).c_str(), at, row, interpolationName(interpolation));
}

void DevelopmentMode::deleteCommand(const std::string& arguments) {
    std::istringstream words(arguments);
    std::string name, more;
    words >> name >> more;
    const int index = LookTracks::indexOf(name);
    if (index < 0 || !more.empty()) {
        std::fprintf(stderr, "dozivi --dev: DEL %s is not DEL NAME for a look value\n",
                     arguments.c_str());
        return;
    }
    const double at = shownTime();
    const int row = tracks.nearestRow(at);
    if (tracks.deleteKey(index, row))
        std::fprintf(stderr, "dozivi --dev: %s's key at %.2f s (row %d) is deleted\n", name.c_str(),
                     at, row);
    else
        std::fprintf(stderr, "dozivi --dev: %s has no key at %.2f s (row %d)\n", name.c_str(), at,
                     row);
}

void DevelopmentMode::followSyncEditor() {
    if (!sync) return;
    for (const SyncEditorLink::Command& command : sync->poll()) {
        switch (command.kind) {
        case SyncEditorLink::Command::opened:
            // The editor holds the keys now: it sends every track's anew.
            tracks.clearKeys();
            toldRow = -1;
            std::fprintf(stderr, "sync: connected to the editor at %s\n", sync->address().c_str());
            break;
        case SyncEditorLink::Command::setKey: tracks.setKey(command.track, command.key); break;
        case SyncEditorLink::Command::deleteKey:
            tracks.deleteKey(command.track, command.key.row);
            break;
        case SyncEditorLink::Command::setRow:
            control.reachFrame(frameOfRow(command.row));
            toldRow = command.row;
            break;
        case SyncEditorLink::Command::pause:
            if (command.hold)
                hold();
            else
                play();
            break;
        case SyncEditorLink::Command::saveTracks: saveTracks(); break;
        }
    }
}

int64_t DevelopmentMode::frameOfRow(int row) const {
    int64_t frame = run.frameAt(tracks.secondsAt(row));
    while (frame < run.lastFrame() && tracks.rowAt(run.frameTime(frame)) < row) ++frame;
    return frame;
}

void DevelopmentMode::hold() {
    if (!control.isHeldStill()) control.holdStill(control.frameShown());
}

void DevelopmentMode::play() {
    // Let go, the show goes on from the next frame.
    if (!control.isHeldStill()) return;
    const int64_t now = control.frameShown();
    control.letGo();
    control.reachFrame(std::min(now + 1, run.lastFrame()));
}

double DevelopmentMode::shownTime() const {
    return control.frameFixed() ? run.frameTime(control.frameShown()) : show.now.time;
}

void DevelopmentMode::pointAt() {
    buttonHeld = true;
    int x = 0, y = 0;
    engine.getMousePosition(x, y);
    x -= engine.getPictureLeft();
    y -= engine.getPictureTop();
    if (!dragging) {
        // A press elsewhere than on the strip does nothing.
        if (!strip.contains(x, y)) return;
        dragging = true;
        dragColumn = -1;
    }
    const int column = std::clamp(x, 0, engine.getWidth() - 1);
    if (column == dragColumn) return;
    const bool first = dragColumn < 0;
    dragColumn = column;
    control.reachFrame(run.frameAt(strip.momentAt(column)));
    if (!first) return;
    pressColumn = column;
    printStatus();
}

void DevelopmentMode::printStatus() {
    std::printf("dozivi --dev: %s\n", statusText().c_str());
    std::fflush(stdout);
}

void DevelopmentMode::writeScreenshot() {
    screenshotWanted = false;
    // The picture alone, without the bars beside or above it.
    const int width = engine.getWidth();
    const int height = engine.getHeight();
    const std::string name = Screenshot::write(
        engine.readPixels(engine.getPictureLeft(), engine.getPictureTop(), width, height), width,
        height, show.now.time, data.picturesFolder());
    if (name.empty()) return;
    const std::string folder = data.picturesFolder();
    std::printf("dozivi --dev: wrote %s%s\n", folder.empty() ? "" : (folder + "/").c_str(),
                name.c_str());
    std::fflush(stdout);
}

void DevelopmentMode::act(const Press& press) {
    const int64_t now = control.frameShown();
    const bool still = control.isHeldStill();
    // A bookmark's frame is the first one after its cue, where the cue shows
    // (the timeline switches strictly after it): the frame nearest the cue
    // or the one after.
    auto bookmarkFrame = [&](double cue) {
        if (cue <= 0) return int64_t(0);
        const int64_t nearest = run.frameAt(cue);
        return run.frameTime(nearest) > cue ? nearest : nearest + 1;
    };
    int64_t target = -1;
    switch (press.action) {
    case ActionCode::right:
    case ActionCode::left: {
        const int sign = press.action == ActionCode::right ? 1 : -1;
        // Whole seconds of frames from the frame shown, or one frame held still.
        const int64_t seconds = press.shift ? 5 : 1;
        target = still && !press.shift ? now + sign : now + sign * seconds * run.rate();
        target = std::max<int64_t>(target, 0);
        break;
    }
    case ActionCode::pageDown:
        for (double cue : bookmarks)
            if (bookmarkFrame(cue) > now) {
                target = bookmarkFrame(cue);
                break;
            }
        break;
    case ActionCode::pageUp:
        target = 0;
        for (double cue : bookmarks)
            if (bookmarkFrame(cue) < now) target = bookmarkFrame(cue);
        break;
    case ActionCode::home: target = 0; break;
    case ActionCode::end: target = run.frameAt(timeline::showEnd - endLead); break;
    case ActionCode::space:
        // Held on the reference run's frame nearest to the moment, the
        // music paused there; let go, the show goes on from the next frame.
        if (still)
            play();
        else
            hold();
        break;
    case ActionCode::letterI: loopIn = now; break;
    case ActionCode::letterO: loopOut = now; break;
    case ActionCode::letterL:
        looping = !looping && loopIn >= 0 && loopOut > loopIn;
        if (!looping && (loopIn < 0 || loopOut <= loopIn))
            std::printf("dozivi --dev: set the loop's in (I) before its out (O)\n");
        break;
    case ActionCode::letterH: status.toggle(); break;
    case ActionCode::letterT: strip.toggle(); break;
    case ActionCode::letterC: connectSyncEditor(syncHost, syncPort); break;
    case ActionCode::f12:
        // Written once this frame is drawn, before the line of figures.
        screenshotWanted = true;
        return;
    default: return;
    }
    if (target >= 0) control.reachFrame(std::clamp<int64_t>(target, 0, run.lastFrame()));
    printStatus();
}

void DevelopmentMode::loopIfPast(float coming) {
    if (!looping || control.isHeldStill() || control.isPaused() || control.frameFixed() ||
        loopIn < 0 || loopOut <= loopIn)
        return;
    if (coming > run.frameTime(loopOut)) control.reachFrame(loopIn);
}

std::string DevelopmentMode::statusText() const {
    // Right after a key the frame it leads to is not drawn yet; say what it shows.
    const bool fixed = control.frameFixed();
    const int64_t shown = control.frameShown();
    const float at = fixed ? run.frameTime(shown) : show.now.time;
    int shownScene = show.now.scene;
    float beat = show.now.beat.beat;
    if (fixed) {
        // The capture frame still shows the scene before it.
        const float before = run.frameTime(shown - 1);
        const timeline::Row row = at > timeline::captureTime && before <= timeline::captureTime
                                      ? timeline::at(before)
                                      : timeline::at(at);
        shownScene = row.assigns ? row.scene : run.start().moment.scene;
        beat = run.beatAfter(shown).beat;
    }
    auto mark = [&](int64_t frame) {
        char text[16] = "..";
        if (frame >= 0) std::snprintf(text, sizeof text, "%.2f", double(run.frameTime(frame)));
        return std::string(text);
    };
    const std::string loop = loopIn < 0 && loopOut < 0
                                 ? "--"
                                 : mark(loopIn) + "-" + mark(loopOut) + (looping ? " on" : " off");
    // The values that have keys, as they stand at the frame.
    std::string keyed;
    for (int i = 0; i < LookTracks::count(); ++i)
        if (!tracks.track(i).empty())
            keyed +=
                std::string("  ") + LookTracks::nameOf(i) + " " + valueText(tracks.valueAt(i, at));
    char line[160];
    std::snprintf(line, sizeof line, "%6.2f s  %-5s  beat %.2f  %2d fps  loop %s%s",
                  static_cast<double>(at), ShowCast::sceneName(shownScene),
                  static_cast<double>(beat), engine.getFps(), loop.c_str(),
                  control.isHeldStill() ? "  paused" : "");
    return line + keyed + "  --dev";
}

void DevelopmentMode::startWatching() {
    std::vector<std::string> watched{ShowSettings::fileName, ShowAssets::archiveName,
                                     ShowAssets::musicName};
    // The look values and the tracks lie beside the data only when the data
    // is the working directory; in the user's folder they load at start.
    if (data.isWorkingDirectory()) {
        watched.push_back(LookValues::fileName);
        watched.push_back(LookTracks::fileName);
    }
    watcher =
        std::make_unique<FileWatcher>(data.isWorkingDirectory() ? "." : data.folder(), watched);
    if (!watcher->isWatching()) {
        std::fprintf(stderr, "%s: cannot watch the show's files (%s); they load only at start\n",
                     program_invocation_short_name, watcher->error().c_str());
        watcher.reset();
    }
}

void DevelopmentMode::reloadChangedFiles() {
    if (!watcher) return;
    std::vector<std::string> changed = watcher->settledChanges();
    // A changed archive is checked on the side while the show plays on; a
    // newer change starts the check again.
    const std::string archiveName = ShowAssets::archiveName;
    for (const std::string& name : changed)
        if (name == archiveName)
            archiveCheck = std::make_unique<ArchiveCheck>(assets.path(ShowAssets::archiveName));
    std::unique_ptr<ArchiveCheck> checked;
    if (archiveCheck && archiveCheck->finished()) checked = std::move(archiveCheck);
    changed.erase(std::remove(changed.begin(), changed.end(), archiveName), changed.end());
    if (changed.empty() && !checked) return;

    const auto started = std::chrono::steady_clock::now();
    const int64_t frame = control.frameShown();
    std::string names;
    for (const std::string& name : changed) {
        if (name == LookTracks::fileName) {
            // The file just saved reads back as the same keys: nothing to say.
            const uint64_t before = tracks.version();
            if (tracks.reload(name) && tracks.version() != before)
                names += (names.empty() ? "" : ", ") + name;
            continue;
        }
        if (name == LookValues::fileName) {
            // The file SAVE just wrote reads back as the same values: nothing to say.
            const std::string before = looks.text();
            if (looks.reload(data.userFile(LookValues::fileName)) && looks.text() != before)
                names += (names.empty() ? "" : ", ") + name;
            continue;
        }
        const bool loaded =
            name == ShowSettings::fileName ? control.reloadSettings() : control.reloadMusic();
        if (loaded) names += (names.empty() ? "" : ", ") + name;
        // New music, a new beat over time.
        if (loaded && name == ShowAssets::musicName) strip.invalidate();
    }
    if (checked) {
        std::unique_ptr<ZipFileSystem> archive = checked->take();
        if (!archive)
            std::fprintf(stderr, "%s: \"%s\" %s; the show goes on with the data it has\n",
                         program_invocation_short_name,
                         assets.path(ShowAssets::archiveName).c_str(), checked->problem().c_str());
        else if (control.reloadArchive(std::move(archive)))
            names += (names.empty() ? "" : ", ") + archiveName;
    }
    if (names.empty()) return;
    // The same moment again, with the new data; a held picture stays held.
    const auto reaching = std::chrono::steady_clock::now();
    control.reachFrame(frame);
    reloaded = names;
    reloadStarted = started;
    reloadReachSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reaching).count();
}
