// Object fan: text windows and their lines, the swing and lift late in the
// scene, the ribbon phase and where the ribbons are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/ObjectFanEffect.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(ObjectFan, PoseOverTheScene) {
    // After 44.5 s, with k = (time - 44.5) * 1.5: swing 50 sin(k) + 50 and
    // lift 50 (cos(k + pi/2) + 1); inside a text window the swing is
    // (time - start) * 200 instead.
    const struct {
        float time;
        int textLine;
        bool outer, inner;
        float swing, lift;
    } cases[] = {
        {29.55f, -1, false, true, 0, 0},  // windows are open at both ends
        {29.6f, 2, true, false, 10, 0},           {29.8f, -1, false, true, 0, 0},
        {30.5f, 1, true, false, 20, 0},           {40, -1, false, true, 0, 0},
        {45, -1, true, true, 84.0819f, 15.9181f}, {50.2f, 3, true, false, 20, 11.6299f},
        {51, 0, true, false, 10, 65.9760f},       {51.2f, -1, true, true, 20.7361f, 79.2639f},
    };
    for (const auto& c : cases) {
        const ObjectFanEffect::Pose pose = ObjectFanEffect::pose(c.time);
        EXPECT_EQ(pose.textLine, c.textLine) << c.time;
        EXPECT_EQ(pose.showOuter, c.outer) << c.time;
        EXPECT_EQ(pose.showInner, c.inner) << c.time;
        EXPECT_NEAR(pose.swing, c.swing, 2e-3) << c.time;
        EXPECT_NEAR(pose.lift, c.lift, 2e-3) << c.time;
    }
}

bool near(float a, float b, float tolerance = 1e-3f) { return std::fabs(a - b) <= tolerance; }

// Distances along z at which draw places the fan's objects.
std::vector<float> objectDistances(const std::vector<RecordedCall>& calls) {
    std::vector<float> out;
    for (const RecordedCall& call : calls)
        if (call.op == RecordedCall::translate && call.a == 0 && call.b == 0 && call.c > 100)
            out.push_back(call.c);
    return out;
}

TEST(ObjectFan, DrawPlacesTwentyFiveObjectsOfEachSet) {
    MemoryFileSystem files;
    TestEngine engine([&](Engine& e) {
        auto& recorder = static_cast<TestEngine&>(e);
        auto* fan = new ObjectFanEffect;
        fan->init(&e);

        fan->time = 45;
        fan->update();
        fan->draw();
        const std::vector<float> at45 = objectDistances(recorder.calls);
        const float outer = 151 + 50 * std::sin(0.75f) + 50;
        const float inner = 101 + 50 * (std::cos(0.75f + 1.5707964f) + 1);
        EXPECT_EQ(std::count_if(at45.begin(), at45.end(), [&](float z) { return near(z, outer); }),
                  25);
        EXPECT_EQ(std::count_if(at45.begin(), at45.end(), [&](float z) { return near(z, inner); }),
                  25);
        EXPECT_EQ(at45.size(), 50u);

        // At 29.6 only the outer set is drawn, 10 units further out.
        recorder.clearRecord();
        fan->time = 29.6f;
        fan->draw();
        const std::vector<float> at29 = objectDistances(recorder.calls);
        EXPECT_EQ(at29.size(), 25u);
        for (float z : at29) EXPECT_NEAR(z, 161, 1e-3);
        delete fan;
    });
    ASSERT_TRUE(runEngine(engine));
}

TEST(ObjectFan, RibbonPhaseGrowsPerDraw) {
    MemoryFileSystem files;
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        auto* fan = new ObjectFanEffect;
        fan->init(&engine);
        fan->dt = 0.1f;
        fan->time = 37.5f;
        fan->draw();
        EXPECT_EQ(fan->state().ribbonPhase, -1);
        fan->time = 37.6f;
        fan->draw();
        EXPECT_EQ(fan->state().ribbonPhase, 0);
        // Two draws of one frame (stereo) advance it twice.
        fan->time = 37.7f;
        fan->draw();
        fan->draw();
        EXPECT_NEAR(fan->state().ribbonPhase, 2 * 1.9f * 0.1f, 1e-6);
        fan->dt = 0.05f;
        fan->draw();
        EXPECT_NEAR(fan->state().ribbonPhase, 2 * 0.19f + 0.095f, 1e-6);
        delete fan;
    }));
}

TEST(ObjectFan, RibbonsSpanFiftyUnitsFromTheirPhase) {
    MemoryFileSystem files;
    TestEngine engine([&](Engine& e) {
        auto& recorder = static_cast<TestEngine&>(e);
        auto* fan = new ObjectFanEffect;
        fan->init(&e);
        fan->time = 40;
        fan->dt = 0;
        ObjectFanState state = fan->state();
        state.ribbonPhase = 4.56f;
        fan->setState(state);  // 2.4 s of frames since 37.6 s
        recorder.clearRecord();
        fan->draw();
        // 25 fan objects, 19 ribbons of 5 steps, 2 triangles a step.
        ASSERT_EQ(recorder.triangles.size(), 25u * 19 * 5 * 2);
        float highest = -1e9f, lowest = 1e9f;
        for (const auto& triangle : recorder.triangles) {
            for (const Vertex& v : triangle) {
                highest = std::max(highest, v.z);
                lowest = std::min(lowest, v.z);
                EXPECT_EQ(v.colour, 0xFFFFFFFFu);
            }
        }
        EXPECT_NEAR(highest, 113.52f, 1e-3);
        EXPECT_NEAR(lowest, 63.52f, 1e-3);

        // After 48.5 s no ribbon is drawn.
        recorder.clearRecord();
        fan->time = 48.5f;
        fan->draw();
        EXPECT_TRUE(recorder.triangles.empty());
        delete fan;
    });
    ASSERT_TRUE(runEngine(engine));
}

}  // namespace
