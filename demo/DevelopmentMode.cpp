// DevelopmentMode: every key's effect goes through Demo's jumps, so the
// frame shown after it is the reference run's, exactly.
#include "demo/DevelopmentMode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "demo/LookValues.h"
#include "demo/ReferenceRun.h"
#include "demo/Show.h"
#include "demo/ShowControl.h"
#include "demo/Screenshot.h"
#include "demo/ShowAssets.h"
#include "engine/Engine.h"
#include "demo/ShowSettings.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "overlay/TweakOverlay.h"
#include "resources/DataFolder.h"
#include "resources/FileData.h"
#include "resources/FileWatcher.h"
#include "resources/XmlDocument.h"

namespace {

// Where Page Up and Page Down go: the start and every cue of the timeline.
constexpr double bookmarks[] = {0, timeline::torusStackStart, timeline::objectFanStart,
                                timeline::captureTime, static_cast<double>(timeline::slideStart)};

// What End goes to: this long before the end.
constexpr double endLead = 5;

// The overlay's document: the values it sets go below <variables>.
const char tweakDocument[] = "<look><variables/></look>";

}  // namespace

DevelopmentMode::DevelopmentMode(Engine& engine, ShowControl& control, const Show& show,
                                 const ReferenceRun& run, LookValues& looks,
                                 const ShowAssets& assets, const DataFolder& data)
    : engine(engine),
      control(control),
      show(show),
      run(run),
      looks(looks),
      assets(assets),
      data(data) {}

DevelopmentMode::~DevelopmentMode() = default;

void DevelopmentMode::start() {
    status.create(engine);

    const FileData text("tweak", tweakDocument, sizeof tweakDocument - 1);
    tweakVariables.reset(parseXmlDocument(&text));
    tweak = std::make_unique<TweakOverlay>(tweakVariables.get());
    tweak->setCommandHandler([this](const std::string& command) { return onCommand(command); });
    engine.setOverlay(tweak.get());

    startWatching();
}

void DevelopmentMode::stop() { watcher.reset(); }

void DevelopmentMode::press(int action, bool shift) { presses.push_back({action, shift}); }

void DevelopmentMode::beforeFrame() {
    // Every press since the last frame, in order.
    std::vector<Press> pressed;
    pressed.swap(presses);
    for (const Press& press : pressed) act(press);
    reloadChangedFiles();
    if (tweak) looks.follow(tweakVariables.get());
}

void DevelopmentMode::afterFrame() {
    if (screenshotWanted) writeScreenshot();
    status.draw(engine, assets.font(), statusText());
    if (reloaded.empty()) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reloadStarted).count();
    std::printf("dozivi --dev: %s loaded again in %.2f s (%.2f s of it reaching the moment); %s\n",
                reloaded.c_str(), seconds, reloadReachSeconds, statusText().c_str());
    std::fflush(stdout);
    reloaded.clear();
}

bool DevelopmentMode::onCommand(const std::string& command) {
    if (command == "SAVE") {
        // Where the show reads them at start: the data folder worked in, or
        // the user's own folder beside an installed one.
        const std::string path = data.userFile(LookValues::fileName);
        if (!makeFolders(data.userFolder()))
            std::fprintf(stderr, "%s: cannot make the folder \"%s\" for the look values\n",
                         program_invocation_short_name, data.userFolder().c_str());
        else if (looks.save(path))
            std::printf("dozivi --dev: the look values are saved in \"%s\"\n", path.c_str());
    } else {
        std::printf("dozivi --dev: %s is no command; SAVE, or NAME VALUE for a look value\n",
                    command.c_str());
    }
    std::fflush(stdout);
    return true;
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
    const float shownTime = run.frameTime(now);
    const bool still = control.isHeldStill();
    // A bookmark's frame is the first one after its cue, where the cue shows.
    auto bookmarkFrame = [&](double cue) { return cue > 0 ? run.frameAt(cue) + 1 : int64_t(0); };
    int64_t target = -1;
    switch (press.action) {
    case ActionCode::right:
    case ActionCode::left: {
        const int sign = press.action == ActionCode::right ? 1 : -1;
        if (still && !press.shift)
            target = now + sign;
        else
            target = run.frameAt(std::max(0.0, shownTime + sign * (press.shift ? 5.0 : 1.0)));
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
        // Held on the reference run's frame at or before the moment, the
        // music paused there; let go, the show goes on from the next frame.
        if (still) {
            control.letGo();
            target = now + 1;
        } else {
            control.holdStill(now);
        }
        break;
    case ActionCode::letterI: loopIn = now; break;
    case ActionCode::letterO: loopOut = now; break;
    case ActionCode::letterL:
        looping = !looping && loopIn >= 0 && loopOut > loopIn;
        if (!looping && (loopIn < 0 || loopOut <= loopIn))
            std::printf("dozivi --dev: set the loop's in (I) before its out (O)\n");
        break;
    case ActionCode::letterH: status.toggle(); break;
    case ActionCode::f12:
        // Written once this frame is drawn, before the line of figures.
        screenshotWanted = true;
        return;
    default: return;
    }
    if (target >= 0) control.reachFrame(std::clamp<int64_t>(target, 0, run.lastFrame()));
    std::printf("dozivi --dev: %s\n", statusText().c_str());
    std::fflush(stdout);
}

void DevelopmentMode::loopIfAtOut(float frameDt) {
    if (!looping || control.isHeldStill() || control.isPaused() || control.frameFixed() ||
        loopIn < 0 || loopOut <= loopIn)
        return;
    if (show.now.time + frameDt > run.frameTime(loopOut)) control.reachFrame(loopIn);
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
    char line[160];
    std::snprintf(line, sizeof line, "%6.2f s  %-5s  beat %.2f  %2d fps  loop %s%s  --dev",
                  static_cast<double>(at), ShowCast::sceneName(shownScene),
                  static_cast<double>(beat), engine.getFps(), loop.c_str(),
                  control.isHeldStill() ? "  paused" : "");
    return line;
}

void DevelopmentMode::startWatching() {
    watcher = std::make_unique<FileWatcher>(
        data.isWorkingDirectory() ? "." : data.folder(),
        std::vector<std::string>{ShowSettings::fileName, ShowAssets::archiveName,
                                 ShowAssets::musicName});
    if (!watcher->isWatching()) {
        std::fprintf(stderr, "%s: cannot watch the show's files (%s); they load only at start\n",
                     program_invocation_short_name, watcher->error().c_str());
        watcher.reset();
    }
}

void DevelopmentMode::reloadChangedFiles() {
    if (!watcher) return;
    const std::vector<std::string> changed = watcher->settledChanges();
    if (changed.empty()) return;

    const auto started = std::chrono::steady_clock::now();
    const int64_t frame = control.frameShown();
    std::string names;
    for (const std::string& name : changed) {
        const bool loaded = name == ShowSettings::fileName    ? control.reloadSettings()
                            : name == ShowAssets::archiveName ? control.reloadArchive()
                                                              : control.reloadMusic();
        if (loaded) names += (names.empty() ? "" : ", ") + name;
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
