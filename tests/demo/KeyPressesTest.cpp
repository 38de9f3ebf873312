// A key held over several frames is pressed once; let go and held again, once more.
#include "demo/KeyPresses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyPresses, AKeyHeldOverFramesActsOnceAndAgainAfterItIsLetGo) {
    KeyPresses keys;
    // Frame by frame: the actions held, and the ones that should count as pressed.
    const struct {
        std::vector<int> held;
        std::vector<int> pressed;
    } frames[] = {
        {{62}, {62}}, {{62}, {}},     {{62, 83}, {83}}, {{}, {}},
        {{62}, {62}}, {{6, 62}, {6}}, {{-1, 500}, {}},  {{6}, {6}},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        for (int action : f.held) keys.held(action);
        EXPECT_EQ(keys.endFrame(), f.pressed);
        for (int action : f.held) {
            if (action >= 0 && action < KeyPresses::actionCount) {
                EXPECT_TRUE(keys.wasHeld(action));
            }
        }
    }
    EXPECT_FALSE(keys.wasHeld(62));
}

}  // namespace
