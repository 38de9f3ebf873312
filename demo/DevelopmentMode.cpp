// DevelopmentMode: every key's effect goes through Demo's jumps, so the
// frame shown after it is the reference run's, exactly.
#include "demo/DevelopmentMode.h"

#include <algorithm>
#include <cstdio>

#include "demo/Demo.h"
#include "demo/Screenshot.h"
#include "demo/ShowAssets.h"
#include "demo/ShowSettings.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "overlay/TweakOverlay.h"
#include "resources/FileData.h"
#include "resources/FileWatcher.h"
#include "resources/XmlDocument.h"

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

DevelopmentMode::DevelopmentMode(Demo& demo) : demo(demo) {}

DevelopmentMode::~DevelopmentMode() = default;

void DevelopmentMode::start() {
    status.create(demo);

    const FileData text("tweak", tweakDocument, sizeof tweakDocument - 1);
    tweakVariables.reset(parseXmlDocument(&text));
    tweak = std::make_unique<TweakOverlay>(tweakVariables.get());
    tweak->setCommandHandler([this](const std::string& command) { return onCommand(command); });
    demo.setOverlay(tweak.get());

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
    if (tweak) demo.lookValues().follow(tweakVariables.get());
}

void DevelopmentMode::afterFrame() {
    if (screenshotWanted) writeScreenshot();
    status.draw(demo, demo.font(), statusText());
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
        if (demo.lookValues().save(lookFileName))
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
    const int width = demo.getWidth();
    const int height = demo.getHeight();
    const std::string name = Screenshot::write(
        demo.readPixels(demo.getPictureLeft(), demo.getPictureTop(), width, height), width, height,
        demo.demoTime());
    if (name.empty()) return;
    std::printf("dozivi --dev: wrote %s\n", name.c_str());
    std::fflush(stdout);
}

void DevelopmentMode::act(const Press& press) {
    const int64_t now = demo.frameShown();
    const float shownTime = demo.frameTime(now);
    const bool still = demo.isHeldStill();
    // A bookmark's frame is the first one after its cue, where the cue shows.
    auto bookmarkFrame = [&](double cue) { return cue > 0 ? demo.frameAt(cue) + 1 : int64_t(0); };
    int64_t target = -1;
    switch (press.action) {
    case ActionCode::right:
    case ActionCode::left: {
        const int sign = press.action == ActionCode::right ? 1 : -1;
        if (still && !press.shift)
            target = now + sign;
        else
            target = demo.frameAt(std::max(0.0, shownTime + sign * (press.shift ? 5.0 : 1.0)));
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
    case ActionCode::end: target = demo.frameAt(timeline::showEnd - endLead); break;
    case ActionCode::space:
        // Held on the reference run's frame at or before the moment, the
        // music paused there; let go, the show goes on from the next frame.
        if (still) {
            demo.letGo();
            target = now + 1;
        } else {
            demo.holdStill(now);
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
    if (target >= 0) demo.reachFrame(std::clamp<int64_t>(target, 0, demo.lastFrame()));
    std::printf("dozivi --dev: %s\n", statusText().c_str());
    std::fflush(stdout);
}

void DevelopmentMode::loopIfAtOut(float frameDt) {
    if (!looping || demo.isHeldStill() || demo.isPaused() || demo.frameFixed() || loopIn < 0 ||
        loopOut <= loopIn)
        return;
    if (demo.demoTime() + frameDt > demo.frameTime(loopOut)) demo.reachFrame(loopIn);
}

std::string DevelopmentMode::statusText() const {
    // Right after a key the frame it leads to is not drawn yet; say what it shows.
    const Show& show = demo.show();
    const bool fixed = demo.frameFixed();
    const int64_t shown = demo.frameShown();
    const float at = fixed ? demo.frameTime(shown) : show.now.time;
    int shownScene = show.now.scene;
    float beat = show.now.beat.beat;
    if (fixed) {
        // The capture frame still shows the scene before it.
        const float before = demo.frameTime(shown - 1);
        const timeline::Row row = at > timeline::captureTime && before <= timeline::captureTime
                                      ? timeline::at(before)
                                      : timeline::at(at);
        shownScene = row.assigns ? row.scene : demo.referenceRun().start().moment.scene;
        beat = demo.referenceRun().beatAfter(shown).beat;
    }
    auto mark = [&](int64_t frame) {
        char text[16] = "..";
        if (frame >= 0) std::snprintf(text, sizeof text, "%.2f", double(demo.frameTime(frame)));
        return std::string(text);
    };
    const std::string loop = loopIn < 0 && loopOut < 0
                                 ? "--"
                                 : mark(loopIn) + "-" + mark(loopOut) + (looping ? " on" : " off");
    char line[160];
    std::snprintf(line, sizeof line, "%6.2f s  %-5s  beat %.2f  %2d fps  loop %s%s  --dev",
                  static_cast<double>(at), ShowCast::sceneName(shownScene),
                  static_cast<double>(beat), demo.getFps(), loop.c_str(),
                  demo.isHeldStill() ? "  paused" : "");
    return line;
}

void DevelopmentMode::startWatching() {
    watcher = std::make_unique<FileWatcher>(
        ".", std::vector<std::string>{ShowSettings::fileName, ShowAssets::archiveName,
                                      ShowAssets::musicName});
    if (!watcher->isWatching()) {
        std::fprintf(stderr, "demo: cannot watch the show's files (%s); they load only at start\n",
                     watcher->error().c_str());
        watcher.reset();
    }
}

void DevelopmentMode::reloadChangedFiles() {
    if (!watcher) return;
    const std::vector<std::string> changed = watcher->settledChanges();
    if (changed.empty()) return;

    const auto started = std::chrono::steady_clock::now();
    const int64_t frame = demo.frameShown();
    std::string names;
    for (const std::string& name : changed) {
        const bool loaded = name == ShowSettings::fileName    ? demo.reloadSettings()
                            : name == ShowAssets::archiveName ? demo.reloadArchive()
                                                              : demo.reloadMusic();
        if (loaded) names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty()) return;
    // The same moment again, with the new data; a held picture stays held.
    const auto reaching = std::chrono::steady_clock::now();
    demo.reachFrame(frame);
    reloaded = names;
    reloadStarted = started;
    reloadReachSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reaching).count();
}
