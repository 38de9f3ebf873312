// Input: the key-binding table, held keys and buttons turned into actions once
// per frame, the quit key, pointer events and the pointer image.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/CursorImage.h"
#include "engine/EngineConstants.h"
#include "tests/support/EngineHarness.h"

TEST(KeyBindings, TableMatchesTheActionCodes) {
    std::map<int, int> expected = {
        {2, 8},    {3, 9},    {4, 13},   {5, 27},   {6, 32},   {43, 127}, {58, 12},
        {59, 19},  {65, 278}, {66, 279}, {82, 303}, {83, 304}, {84, 305}, {85, 306},
        {87, 315}, {88, 316}, {89, 319}, {90, 281}, {91, 280},
    };
    for (int i = 0; i < 10; ++i) {
        expected[7 + i] = 48 + i;    // digits
        expected[48 + i] = 256 + i;  // keypad digits
    }
    for (int i = 0; i < 26; ++i) expected[17 + i] = 97 + i;  // letters
    for (int i = 0; i < 4; ++i) expected[44 + i] = 267 + i;  // keypad divide, multiply, minus, plus
    for (int i = 0; i < 5; ++i) expected[60 + i] = 273 + i;  // up, down, right, left, insert
    for (int i = 0; i < 15; ++i) expected[67 + i] = 282 + i;  // F1 to F15

    Engine engine;
    EXPECT_EQ(engine.getKeyBindings(), expected);
    EXPECT_EQ(engine.getKeyBindings().count(0), 0u);
    EXPECT_EQ(engine.getKeyBindings().count(1), 0u);
    EXPECT_EQ(engine.getKeyBindings().count(86), 0u);
}

namespace {

// Held keys and buttons come from arrays that the test body changes; every
// delivered action is recorded with the number of frames run before it.
class InputEngine : public HarnessEngine {
public:
    explicit InputEngine(FrameBody body) : HarnessEngine(std::move(body)) {
        setHeldInput(keys, SDLK_LAST, &buttons);
    }

    void onAction(int action) override { actions.emplace_back(framesRun(), action); }
    void press(int key) { keys[key] = 1; }
    void release(int key) { keys[key] = 0; }

    uint8_t keys[SDLK_LAST] = {};
    uint8_t buttons = 0;
    std::vector<std::pair<int, int>> actions;  // (frame that follows, action)
};

using Actions = std::vector<std::pair<int, int>>;

InputEngine& input(Engine& engine) { return static_cast<InputEngine&>(engine); }

}  // namespace

// Input is read at the poll before each frame, so keys set during frame n
// reach onAction before frame n + 1.
TEST(HeldKeys, EachHeldKeyActsOncePerFrameInAscendingOrder) {
    InputEngine engine([](Engine& e, int frame, float) {
        InputEngine& self = input(e);
        if (frame == 0) {
            self.press(SDLK_a);
            self.press(SDLK_SPACE);
        }
        if (frame == 2) self.release(SDLK_SPACE);
        if (frame == 3) {
            self.release(SDLK_a);
            // Pressed and released between two polls: never seen.
            self.press(SDLK_b);
            self.release(SDLK_b);
        }
        return frame < 4;
    });
    ASSERT_TRUE(runEngine(engine));
    EXPECT_EQ(engine.actions, (Actions{{1, 6}, {1, 17}, {2, 6}, {2, 17}, {3, 17}}));
}

TEST(HeldKeys, QuitKeyStopsAfterOneMoreFrameWithoutOtherActions) {
    InputEngine engine([](Engine& e, int frame, float) {
        if (frame == 0) {
            input(e).press(SDLK_ESCAPE);
            input(e).press(SDLK_a);
            input(e).buttons = SDL_BUTTON(1);
        }
        return frame < 10;
    });
    ASSERT_TRUE(runEngine(engine));
    EXPECT_TRUE(engine.actions.empty());
    EXPECT_EQ(engine.framesRun(), 2);
}

TEST(HeldKeys, SetQuitKeyMovesTheQuitKey) {
    InputEngine engine([](Engine& e, int frame, float) {
        InputEngine& self = input(e);
        if (frame == 0) {
            self.setQuitKey(17);  // the A key
            self.press(SDLK_ESCAPE);
        }
        if (frame == 2) self.press(SDLK_a);
        return frame < 10;
    });
    ASSERT_TRUE(runEngine(engine));
    // Escape is an ordinary action now; A ends the run one frame later.
    EXPECT_EQ(engine.actions, (Actions{{1, 5}, {2, 5}}));
    EXPECT_EQ(engine.framesRun(), 4);
}

TEST(HeldKeys, AnUnboundQuitActionDisablesTheQuitKey) {
    InputEngine engine([](Engine& e, int frame, float) {
        if (frame == 0) {
            input(e).setQuitKey(86);
            input(e).press(SDLK_ESCAPE);
        }
        return frame < 2;
    });
    ASSERT_TRUE(runEngine(engine));
    EXPECT_EQ(engine.actions, (Actions{{1, 5}, {2, 5}}));
}

TEST(HeldKeys, LeftButtonWinsOverRightAndButtonsComeBeforeKeys) {
    struct Case {
        uint8_t buttons;
        std::vector<int> actions;
    };
    const Case cases[] = {
        {SDL_BUTTON(1), {0, 6}},
        {SDL_BUTTON(3), {1, 6}},
        {SDL_BUTTON(1) | SDL_BUTTON(3), {0, 6}},
        {SDL_BUTTON(2), {6}},
        {0, {6}},
    };
    for (const Case& c : cases) {
        InputEngine engine([&](Engine& e, int frame, float) {
            input(e).buttons = c.buttons;
            input(e).press(SDLK_SPACE);
            return frame < 1;
        });
        ASSERT_TRUE(runEngine(engine));
        std::vector<int> delivered;
        for (const auto& [frame, action] : engine.actions) delivered.push_back(action);
        EXPECT_EQ(delivered, c.actions) << "buttons " << int(c.buttons);
    }
}

namespace {

// A key going down or up in SDL's event queue, as the window system puts it.
void queueKey(int key, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(key);
    SDL_PushEvent(&event);
}

}  // namespace

// With actions on press, a key acts once for each time it goes down, read
// from the event queue before the frame: a tap between two polls counts, two
// taps count twice, a key held over frames acts once.
TEST(PressedKeys, EachPressActsOnceHoweverShortOrLong) {
    InputEngine engine([](Engine& e, int frame, float) {
        InputEngine& self = input(e);
        switch (frame) {
        case 0:
            queueKey(SDLK_SPACE, true);  // down and up between two polls
            queueKey(SDLK_SPACE, false);
            break;
        case 1:
            queueKey(SDLK_a, true);  // held for three frames
            self.press(SDLK_a);
            break;
        case 4:
            self.release(SDLK_a);
            queueKey(SDLK_a, false);
            queueKey(SDLK_SPACE, true);  // two taps between two polls
            queueKey(SDLK_SPACE, false);
            queueKey(SDLK_SPACE, true);
            queueKey(SDLK_SPACE, false);
            queueKey(SDLK_KP_PLUS, true);
            break;
        case 5:
            queueKey(SDLK_PLUS, true);  // not bound yet
            queueKey(SDLK_MINUS, true);
            self.bindKey(ActionCode::plus);
            self.bindKey(ActionCode::minus);
            break;
        default: break;
        }
        return frame < 7;
    });
    engine.setActionsOnPress(true);
    ASSERT_TRUE(runEngine(engine));
    EXPECT_EQ(engine.actions, (Actions{{1, 6},
                                       {2, 17},
                                       {5, 6},
                                       {5, 6},
                                       {5, ActionCode::keypadPlus},
                                       {6, ActionCode::plus},
                                       {6, ActionCode::minus}}));
}

TEST(PressedKeys, ATapOfTheQuitKeyEndsTheRunWithoutOtherActions) {
    InputEngine engine([](Engine&, int frame, float) {
        if (frame == 0) {
            queueKey(SDLK_SPACE, true);
            queueKey(SDLK_ESCAPE, true);
            queueKey(SDLK_ESCAPE, false);
        }
        return frame < 10;
    });
    engine.setActionsOnPress(true);
    ASSERT_TRUE(runEngine(engine));
    EXPECT_TRUE(engine.actions.empty());
    EXPECT_EQ(engine.framesRun(), 2);
}

TEST(Events, MouseEventsMoveThePointerAndCloseRequestsQuit) {
    std::vector<std::pair<int, int>> positions;
    ASSERT_TRUE(runFrames([&](Engine& engine, int frame, float) {
        int x = -1, y = -1;
        engine.getMousePosition(x, y);
        positions.emplace_back(x, y);
        SDL_Event event = {};
        if (frame == 0) {
            event.type = SDL_MOUSEMOTION;
            event.motion.x = 10;
            event.motion.y = 20;
            SDL_PushEvent(&event);
        } else if (frame == 1) {
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&event);  // keys never move the pointer
        } else if (frame == 2) {
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = 30;
            event.button.y = 40;
            SDL_PushEvent(&event);
        } else if (frame == 3) {
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        }
        return frame < 100;  // the close request ends the run
    }));
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_EQ(positions[1], std::make_pair(10, 20));
    EXPECT_EQ(positions[2], std::make_pair(10, 20));
    EXPECT_EQ(positions[3], std::make_pair(30, 40));
}

TEST(Cursor, PictureBecomesDataAndMaskBits) {
    uint8_t data[cursorImageBytes];
    uint8_t mask[cursorImageBytes];
    int hotX = -1, hotY = -1;
    buildCursorImage(data, mask, hotX, hotY);
    EXPECT_EQ(hotX, 1);
    EXPECT_EQ(hotY, 0);

    struct Row {
        int row;
        uint8_t data[4];
        uint8_t mask[4];
    };
    const Row rows[] = {
        {0, {0x70, 0, 0, 0}, {0x70, 0, 0, 0}},         // " XXX"
        {1, {0x48, 0, 0, 0}, {0x78, 0, 0, 0}},         // " X..X"
        {8, {0x98, 0x02, 0, 0}, {0xFF, 0xFE, 0, 0}},   // "X..XX.........X"
        {13, {0x02, 0x00, 0, 0}, {0x03, 0xF0, 0, 0}},  // "      X....."
        {14, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {31, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(data[r.row * 4 + i], r.data[i]) << "row " << r.row << " byte " << i;
            EXPECT_EQ(mask[r.row * 4 + i], r.mask[i]) << "row " << r.row << " byte " << i;
        }
    }
    // Black pixels are always inside the mask.
    for (int i = 0; i < cursorImageBytes; ++i) EXPECT_EQ(data[i] & ~mask[i], 0) << i;
}

TEST(Cursor, RunInstallsThePointerImage) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        SDL_Cursor* cursor = SDL_GetCursor();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->area.w, 32);
        EXPECT_EQ(cursor->area.h, 32);
        EXPECT_EQ(cursor->hot_x, 1);
        EXPECT_EQ(cursor->hot_y, 0);
        EXPECT_EQ(cursor->data[0], 0x70);

        int x = 0, y = 0;
        engine.getMousePosition(x, y);
        engine.warpMouse(7, 9);  // does not set the position itself
        int afterX = 0, afterY = 0;
        engine.getMousePosition(afterX, afterY);
        EXPECT_EQ(afterX, x);
        EXPECT_EQ(afterY, y);
    }));
}
