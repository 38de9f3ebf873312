// DevelopmentMode: every key's effect goes through Demo's jumps, so the
// frame shown after it is the reference run's, exactly.
#include "demo/DevelopmentMode.h"

#include <algorithm>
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
#include "resources/ArchiveCheck.h"
#include "resources/FileData.h"
#include "resources/FileWatcher.h"
#include "resources/XmlDocument.h"
#include "resources/ZipFileSystem.h"

namespace {

// Where Page Up and Page Down go: the start and every cue of the timeline.
constexpr double bookmarks[] = {0, timeline::torusStackStart, timeline::objectFanStart,
                                timeline::captureTime, static_cast<double>(timeline::slideStart)};

// What End goes to: this long before the end.
constexpr double endLead = 5;

// Where SAVE writes the look values: beside "demo.xml", where the show reads
// them at start.
const char* const lookFileName = "look.xml";

// The overlay's document: the values it sets go below <variables>.
const char tweakDocument[] = "<look><variables/></look>";

}  // namespace

DevelopmentMode::DevelopmentMode(Engine& engine, ShowControl& control, const Show& show,
                                 const ReferenceRun& run, LookValues& looks,
                                 const ShowAssets& assets)
    : engine(engine), control(control), show(show), run(run), looks(looks), assets(assets) {}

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

void DevelopmentMode::stop() {
    watcher.reset();
    archiveCheck.reset();
}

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
        if (looks.save(lookFileName))
            std::printf("dozivi --dev: the look values are saved in \"%s\"\n", lookFileName);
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
        height, show.now.time);
    if (name.empty()) return;
    std::printf("dozivi --dev: wrote %s\n", name.c_str());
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
        ".", std::vector<std::string>{ShowSettings::fileName, ShowAssets::archiveName,
                                      ShowAssets::musicName, lookFileName});
    if (!watcher->isWatching()) {
        std::fprintf(stderr, "demo: cannot watch the show's files (%s); they load only at start\n",
                     watcher->error().c_str());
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
        if (name == archiveName) archiveCheck = std::make_unique<ArchiveCheck>(archiveName);
    std::unique_ptr<ArchiveCheck> checked;
    if (archiveCheck && archiveCheck->finished()) checked = std::move(archiveCheck);
    changed.erase(std::remove(changed.begin(), changed.end(), archiveName), changed.end());
    if (changed.empty() && !checked) return;

    const auto started = std::chrono::steady_clock::now();
    const int64_t frame = control.frameShown();
    std::string names;
    for (const std::string& name : changed) {
        const bool loaded = name == ShowSettings::fileName  ? control.reloadSettings()
                            : name == ShowAssets::musicName ? control.reloadMusic()
                                                            : looks.reload(lookFileName);
        if (loaded) names += (names.empty() ? "" : ", ") + name;
    }
    if (checked) {
        std::unique_ptr<ZipFileSystem> archive = checked->take();
        if (!archive)
            std::fprintf(stderr, "demo: \"%s\" %s; the show goes on with the data it has\n",
                         archiveName.c_str(), checked->problem().c_str());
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
