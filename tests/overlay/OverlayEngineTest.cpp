// The overlay inside a running engine: its place in the lifecycle, which held
// keys reach it and which reach the application, and the bar and text it draws
// over a finished frame, read back from the window.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/TweakOverlay.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t dimmedWhite = 0x4F4F4Fu;  // white under black at alpha 176: 79/255
constexpr uint32_t cursorShade = 0xBBFFFFu;
constexpr int colourBuffer = 0x2;

// Records the hooks with the number of engine textures alive at each, and
// delivered actions; held input comes from arrays the frame body changes.
class OverlayEngine : public TestEngine {
public:
    OverlayEngine(TweakOverlay& overlay, FrameBody body)
        : TestEngine(std::move(body)), overlay(overlay) {
        setOverlay(&overlay);
        setHeldInput(keys, SDLK_LAST, &buttons);
    }

    void onInit() override { events.emplace_back("init", liveTextures()); }
    void onUpdate(float dt) override {
        if (framesRun() == 0) events.emplace_back("update", liveTextures());
        TestEngine::onUpdate(dt);
    }
    void onAction(int action) override { actions.push_back(action); }
    void onExit() override {
        events.emplace_back("exit", liveTextures());
        overlayDetached = installedOverlay() == nullptr;
    }
    // The overlay draws after onUpdate: look at the window just before it is shown.
    void swapBuffers() override {
        if (captured.empty()) captured = readPixels(0, 0, getWidth(), getHeight());
        TestEngine::swapBuffers();
    }

    TweakOverlay* installedOverlay() const { return Engine::overlay; }

    TweakOverlay& overlay;
    uint8_t keys[SDLK_LAST] = {};
    uint8_t buttons = 0;
    std::vector<std::pair<std::string, int>> events;
    std::vector<int> actions;
    std::vector<uint32_t> captured;  // the first frame, top row first
    bool overlayDetached = false;
};

}  // namespace

TEST(OverlayInEngine, StartsAfterInitAndShutsDownBeforeExit) {
    TweakOverlay overlay(nullptr);
    OverlayEngine engine(overlay, [](Engine&, int, float) { return false; });
    ASSERT_TRUE(runEngine(engine));
    // 51 distinct glyphs (the spaces share one) and the bar's texture.
    const std::vector<std::pair<std::string, int>> expected = {
        {"init", 0}, {"update", 52}, {"exit", 0}};
    EXPECT_EQ(engine.events, expected);
    EXPECT_TRUE(engine.overlayDetached);
    EXPECT_FALSE(overlay.isActive());
}

TEST(OverlayInEngine, ActiveOverlayTakesKeysWhileMouseReachesApplication) {
    TweakOverlay overlay(nullptr);
    OverlayEngine* self = nullptr;
    std::vector<std::string> failures;
    OverlayEngine engine(overlay, [&](Engine&, int frame, float) {
        OverlayEngine& e = *self;
        auto expect = [&](bool ok, const char* what) {
            if (!ok) failures.push_back("frame " + std::to_string(frame) + ": " + what);
        };
        switch (frame) {
        case 0:
            e.keys[SDLK_a] = 1;  // inactive: the application and the overlay both see it
            return true;
        case 1:
            expect(e.actions == std::vector<int>{17}, "a reached the application");
            expect(overlay.getCommand().empty(), "nothing typed while inactive");
            e.keys[SDLK_a] = 0;
            e.keys[SDLK_TAB] = 1;
            return true;
        case 2:
            expect(overlay.isActive(), "Tab opened the bar");
            expect(e.actions == std::vector<int>{17, 3}, "Tab reached the application");
            e.keys[SDLK_TAB] = 0;
            e.keys[SDLK_b] = 1;
            e.keys[SDLK_c] = 1;
            e.buttons = SDL_BUTTON(1);
            return true;
        case 3:
            expect(e.actions == std::vector<int>{17, 3, 0},
                   "only the mouse reached the application");
            expect(overlay.getCommand() == "BC", "b and c were typed");
            e.keys[SDLK_b] = e.keys[SDLK_c] = 0;
            e.buttons = SDL_BUTTON(3);
            return true;
        default:
            expect(e.actions == std::vector<int>{17, 3, 0, 1},
                   "right button reached the application");
            return false;
        }
    });
    self = &engine;
    ASSERT_TRUE(runEngine(engine));
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// With actions on press the overlay, like the application, gets each press
// once, from the event queue: a letter held for a quarter of a second types
// once, four taps between two frames type four letters, and Escape with the
// overlay open closes it instead of ending the run.
TEST(OverlayInEngine, WithActionsOnPressTheOverlayTakesEachPressOnce) {
    TweakOverlay overlay(nullptr);
    OverlayEngine* self = nullptr;
    float heldFor = 0;
    int step = 0;
    bool stillRunningAfterEscape = false;
    auto queue = [](SDLKey key, bool down) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    };
    OverlayEngine engine(overlay, [&](Engine&, int frame, float dt) {
        OverlayEngine& e = *self;
        switch (step) {
        case 0:  // Tab goes down and stays down for a frame
            queue(SDLK_TAB, true);
            e.keys[SDLK_TAB] = 1;
            ++step;
            break;
        case 1:  // x goes down and is held
            e.keys[SDLK_TAB] = 0;
            queue(SDLK_x, true);
            e.keys[SDLK_x] = 1;
            ++step;
            break;
        case 2:
            heldFor += dt;
            if (heldFor < 0.25f) break;
            e.keys[SDLK_x] = 0;
            for (SDLKey key : {SDLK_s, SDLK_a, SDLK_v, SDLK_e}) {
                queue(key, true);
                queue(key, false);
            }
            ++step;
            break;
        case 3:
            queue(SDLK_ESCAPE, true);
            queue(SDLK_ESCAPE, false);
            ++step;
            break;
        default: stillRunningAfterEscape = true; return false;
        }
        SDL_Delay(10);
        return frame < 500;
    });
    self = &engine;
    engine.setActionsOnPress(true);
    ASSERT_TRUE(runEngine(engine));
    EXPECT_TRUE(stillRunningAfterEscape) << "Escape ended the run";
    EXPECT_FALSE(overlay.isActive()) << "Escape closed the overlay";
    EXPECT_EQ(overlay.getCommand(), "XSAVE");
    EXPECT_EQ(engine.actions, std::vector<int>{ActionCode::tab}) << "the rest went to the overlay";
}

TEST(OverlayInEngine, ActiveBarDarkensBottomRowsAndShowsTypedText) {
    TweakOverlay overlay(nullptr);
    OverlayEngine engine(overlay, [&](Engine& e, int, float) {
        e.setClearColor(white);
        e.clear(colourBuffer);
        overlay.onKey(3);   // Tab
        overlay.onKey(24);  // h
        overlay.onKey(25);  // i
        return false;       // the first frame has dt 0: the cursor is hidden
    });
    const HarnessOptions options{160, 96};
    ASSERT_TRUE(runEngine(engine, options));
    ASSERT_EQ(engine.captured.size(), 160u * 96u);
    auto at = [&](int x, int y) { return engine.captured[y * 160 + x] & 0xFFFFFF; };

    int notWhite = 0, notDimmed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 160; ++x) notWhite += channelDistance(at(x, y), white) > 2;
    for (int y = 64; y < 96; ++y)
        for (int x = 32; x < 160; ++x) notDimmed += channelDistance(at(x, y), dimmedWhite) > 3;
    EXPECT_EQ(notWhite, 0) << "above the bar";
    EXPECT_EQ(notDimmed, 0) << "the bar right of the text";

    // "H" and "I" in the glyph shades: cyan, brighter than the bar.
    for (int glyph = 0; glyph < 2; ++glyph) {
        int inked = 0;
        for (int y = 64; y < 96; ++y)
            for (int x = glyph * 16; x < glyph * 16 + 16; ++x) {
                const uint32_t c = at(x, y);
                const int red = c >> 16, green = (c >> 8) & 0xFF;
                inked += green > 150 && red < green - 40;
            }
        EXPECT_GT(inked, 20) << "glyph " << glyph;
    }
    // The glyph's transparent background shows the bar.
    EXPECT_LE(channelDistance(at(0, 65), dimmedWhite), 3);
}

TEST(OverlayInEngine, ClosedOverlayDrawsNothing) {
    TweakOverlay overlay(nullptr);
    OverlayEngine engine(overlay, [&](Engine& e, int, float) {
        e.setClearColor(white);
        e.clear(colourBuffer);
        return false;
    });
    ASSERT_TRUE(runEngine(engine));
    int notWhite = 0;
    for (uint32_t pixel : engine.captured) notWhite += channelDistance(pixel, white) > 2;
    EXPECT_EQ(notWhite, 0);
}

TEST(OverlayDrawing, CursorBlockAndApplicationStatesRestored) {
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            TweakOverlay overlay(nullptr);
            overlay.start();
            engine.setClearColor(white);
            engine.clear(colourBuffer);
            engine.setRenderState(
                RenderState::blend,
                RenderState::blendOff);  // blending off, not yet bound to a texture
            engine.setRenderState(
                RenderState::fill,
                RenderState::fillWireframe);  // wireframe: the bar must still be filled
            engine.setTextureStage(1);

            overlay.onKey(3);
            overlay.update(0.6f);  // the cursor's visible half
            EXPECT_EQ(engine.getRenderState(4), 25);
            EXPECT_EQ(engine.getRenderState(6), 36);
            EXPECT_EQ(engine.getTextureStage(), 1);
            engine.setTextureStage(0);

            EXPECT_LE(channelDistance(readRgb(8, 48), cursorShade), 2) << "cursor block";
            EXPECT_LE(channelDistance(readRgb(40, 48), dimmedWhite), 3) << "bar";
            EXPECT_LE(channelDistance(readRgb(40, 31), white), 2) << "above the bar";
            overlay.shutdown();
        },
        HarnessOptions{64, 64}));
}

TEST(OverlayDrawing, LongLineShowsItsEnd) {
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            TweakOverlay overlay(nullptr);
            overlay.start();
            engine.setClearColor(white);
            engine.clear(colourBuffer);
            overlay.onKey(3);
            for (int action = 17; action < 27; ++action) overlay.onKey(action);  // a to j
            overlay.update(0.6f);
            // Four glyphs fit in 64 pixels: "HIJ#", the cursor last.
            EXPECT_LE(channelDistance(readRgb(56, 48), cursorShade), 2);
            overlay.shutdown();
        },
        HarnessOptions{64, 64}));
}
