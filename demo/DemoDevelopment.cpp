// Development mode: keys that act once per press to move through the show,
// hold it still, step it frame by frame and loop a stretch of it, and a line
// of figures along the bottom of the window. Every key's effect is also
// written to standard output as that line. The tweak overlay sets the look
// values (NAME VALUE) and saves them (SAVE); F12 keeps the frame as a PNG.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "demo/Demo.h"
#include "demo/Screenshot.h"
#include "demo/ShowCast.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/TweakOverlay.h"
#include "resources/FileData.h"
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

void Demo::startDevelopment() {
    const uint32_t shade = 0xC0000000u;  // black, three quarters opaque
    statusBar = createTexture(true, &shade, 1, 1);

    const FileData text("tweak", tweakDocument, sizeof tweakDocument - 1);
    tweakVariables.reset(parseXmlDocument(&text));
    tweak = std::make_unique<TweakOverlay>(tweakVariables.get());
    tweak->setCommandHandler([this](const std::string& command) { return onCommand(command); });
    setOverlay(tweak.get());

    startWatching();
}

bool Demo::onCommand(const std::string& command) {
    if (command == "SAVE") {
        if (lookValues.save(lookFileName))
            std::printf("dozivi --dev: the look values are saved in \"%s\"\n", lookFileName);
    } else {
        std::printf("dozivi --dev: %s is no command; SAVE, or NAME VALUE for a look value\n",
                    command.c_str());
    }
    std::fflush(stdout);
    return true;
}

void Demo::writeScreenshot() {
    screenshotWanted = false;
    // The picture alone, without the bars beside or above it.
    const std::string name =
        Screenshot::write(readPixels(getPictureLeft(), getPictureTop(), getWidth(), getHeight()),
                          getWidth(), getHeight(), time);
    if (name.empty()) return;
    std::printf("dozivi --dev: wrote %s\n", name.c_str());
    std::fflush(stdout);
}

int64_t Demo::frameShown() const {
    return frozen ? frozenFrame : held ? held->frame : frameAt(time);
}

void Demo::actOnKeys() {
    // onAction has reported every press since the last frame, in order.
    std::vector<Press> pressed;
    pressed.swap(devPresses);
    for (const Press& press : pressed) act(press.action, press.shift);
}

void Demo::act(int action, bool shift) {
    const int64_t now = frameShown();
    const float shownTime = frameTime(now);
    // A bookmark's frame is the first one after its cue, where the cue shows.
    auto bookmarkFrame = [&](double cue) { return cue > 0 ? frameAt(cue) + 1 : int64_t(0); };
    int64_t target = -1;
    switch (action) {
    case ActionCode::right:
    case ActionCode::left: {
        const int sign = action == ActionCode::right ? 1 : -1;
        if (frozen && !shift)
            target = now + sign;
        else
            target = frameAt(std::max(0.0, shownTime + sign * (shift ? 5.0 : 1.0)));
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
    case ActionCode::end: target = frameAt(timeline::showEnd - endLead); break;
    case ActionCode::space:
        // Held on the reference run's frame at or before the moment, the
        // music paused there; let go, the show goes on from the next frame.
        frozen = !frozen;
        target = frozen ? now : now + 1;
        break;
    case ActionCode::letterI: loopIn = now; break;
    case ActionCode::letterO: loopOut = now; break;
    case ActionCode::letterL:
        looping = !looping && loopIn >= 0 && loopOut > loopIn;
        if (!looping && (loopIn < 0 || loopOut <= loopIn))
            std::printf("dozivi --dev: set the loop's in (I) before its out (O)\n");
        break;
    case ActionCode::letterH: statusShown = !statusShown; break;
    case ActionCode::f12:
        // Written once this frame is drawn, before the line of figures.
        screenshotWanted = true;
        return;
    default: return;
    }
    if (target >= 0) {
        target = std::clamp<int64_t>(target, 0, lastFrame());
        if (frozen) frozenFrame = target;
        jumpTo(target);
    }
    std::printf("dozivi --dev: %s\n", statusText().c_str());
    std::fflush(stdout);
}

void Demo::jumpTo(int64_t frame) { reachFrame(frame); }

void Demo::loopIfAtOut(float frameDt) {
    if (!looping || frozen || paused || held || loopIn < 0 || loopOut <= loopIn) return;
    // The out frame is the last one of a pass; the next goes back to the in frame.
    if (time + frameDt > frameTime(loopOut)) jumpTo(loopIn);
}

std::string Demo::statusText() {
    // Right after a key the frame it leads to is not drawn yet; say what it shows.
    const int64_t shown = frozen ? frozenFrame : held ? held->frame : -1;
    const float at = shown >= 0 ? frameTime(shown) : time;
    int shownScene = scene;
    if (shown >= 0) {
        // The capture frame still shows the scene before it.
        const float before = frameTime(shown - 1);
        const timeline::Row row = at > timeline::captureTime && before <= timeline::captureTime
                                      ? timeline::at(before)
                                      : timeline::at(at);
        shownScene = row.assigns ? row.scene : startScene;
    }
    const float beat = held ? held->beat.beat : showBeat.beat;
    auto mark = [&](int64_t frame) {
        char text[16] = "..";
        if (frame >= 0) std::snprintf(text, sizeof text, "%.2f", double(frameTime(frame)));
        return std::string(text);
    };
    const std::string loop = loopIn < 0 && loopOut < 0
                                 ? "--"
                                 : mark(loopIn) + "-" + mark(loopOut) + (looping ? " on" : " off");
    char line[160];
    std::snprintf(line, sizeof line, "%6.2f s  %-5s  beat %.2f  %2d fps  loop %s%s  --dev",
                  static_cast<double>(at), ShowCast::sceneName(shownScene),
                  static_cast<double>(beat), getFps(), loop.c_str(), frozen ? "  paused" : "");
    return line;
}

void Demo::drawStatus() {
    if (!font) return;
    const int height = getHeight();
    const int lineHeight = font->glyph('I') ? font->glyph('I')->getHeight() : 24;
    const int stage = getTextureStage();
    pushRenderStates();
    setTextureStage(0);
    setTexture(nullptr);
    setRenderState(RenderState::fill, RenderState::fillSolid);
    setRenderState(RenderState::blend, RenderState::blendAlpha);
    if (statusBar) statusBar->drawRect(0, height - lineHeight - 4, getWidth(), height, 0, 0, 1, 1);
    font->drawText(6, height - lineHeight - 2, statusText());
    popRenderStates();
    setTextureStage(stage);
}
