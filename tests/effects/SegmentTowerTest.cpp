// Segment tower: the column's size and the fly-out front over the closing
// scene, and the transforms draw issues for them.
#include <gtest/gtest.h>

#include <vector>

#include "effects/SegmentTowerEffect.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(SegmentTower, ColumnSizeOverTheScene) {
    struct Case {
        float time, count;
        int whole;
        float fraction;
    };
    const Case cases[] = {
        {60, 0, 0, 0},  // before the column starts
        {67, 0, 0, 0},  // empty at the start
        {67.3f, 1.05f, 1, 0.05f},
        {70.5f, 12.25f, 12, 0.25f},
        {75, 28, 28, 0},  // full height
        {80, 28, 28, 0},  // holds
        {83, 25, 25, 0},  // shrinking 3 a second
        {88.5f, 8.5f, 8, 0.5f},
        {92, 0, 0, 0},  // gone, never negative
    };
    for (const Case& c : cases) {
        const SegmentTowerEffect::ColumnSize size = SegmentTowerEffect::columnSize(c.time);
        EXPECT_NEAR(size.count, c.count, 1e-3) << "at " << c.time;
        EXPECT_EQ(size.whole, c.whole) << "at " << c.time;
        EXPECT_NEAR(size.fraction, c.fraction, 1e-3) << "at " << c.time;
    }
}

TEST(SegmentTower, FlyoutFrontReachesTheTopAfterSixPointNineSeconds) {
    const struct {
        float time;
        double front;
    } cases[] = {
        {75.4f, 0}, {76, 2.4348}, {79, 14.6087}, {82.3f, 28}, {90, 28},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SegmentTowerEffect::flyoutFront(c.time), c.front, 1e-3) << "at " << c.time;
}

// Segments, fly-outs and their distances as the column's draw issues them:
// each segment ends with the rotation about x that the next one stands on,
// and each fly-out is a translation along x of 20 units per segment distance.
struct ColumnRecord {
    int segments = 0;
    std::vector<float> flyoutDistances;
    std::vector<float> flyoutTilts;
    float firstSegmentTurn = 0;
};

ColumnRecord recordColumn(const std::vector<RecordedCall>& calls) {
    ColumnRecord record;
    bool inColumn = false;
    bool firstTurnSeen = false;
    for (const RecordedCall& call : calls) {
        if (call.op == RecordedCall::translate && call.a == 0 && call.b == -180) inColumn = true;
        if (!inColumn) continue;
        if (call.op == RecordedCall::rotate && call.b == 1 && call.c == 0 && call.d == 0)
            ++record.segments;
        if (call.op == RecordedCall::rotate && call.c == 1 && !firstTurnSeen) {
            record.firstSegmentTurn = call.a;
            firstTurnSeen = true;
        }
        if (call.op == RecordedCall::translate && call.a > 0 && call.b == 0 && call.c == 0)
            record.flyoutDistances.push_back(call.a / 20);
        if (call.op == RecordedCall::rotate && call.d == 1 && call.a > 0)
            record.flyoutTilts.push_back(call.a);
    }
    return record;
}

TEST(SegmentTower, DrawBuildsTheColumnWithoutMeshes) {
    MemoryFileSystem files;  // empty: every mesh is missing and skipped
    TestEngine engine([&](Engine& e) {
        auto& recorder = static_cast<TestEngine&>(e);
        auto* tower = new SegmentTowerEffect;
        tower->init(&e);
        EXPECT_EQ(tower->segmentMesh, nullptr);

        const struct {
            float time;
            int segments;
            int flyouts;
        } cases[] = {{67, 0, 0}, {75, 28, 0}, {79, 28, 14}, {83, 25, 25}};
        for (const auto& c : cases) {
            recorder.clearRecord();
            tower->time = c.time;
            tower->dt = 0.02f;
            tower->update();
            tower->draw();
            const ColumnRecord record = recordColumn(recorder.calls);
            EXPECT_EQ(record.segments, c.segments) << "at " << c.time;
            EXPECT_EQ(static_cast<int>(record.flyoutDistances.size()), c.flyouts)
                << "at " << c.time;
        }

        // At 83 s the front is at 28: every one of the 25 segments has its
        // fly-out out at the full distance 4, moved 80 and tilted 30 degrees.
        recorder.clearRecord();
        tower->time = 83;
        tower->draw();
        const ColumnRecord at83 = recordColumn(recorder.calls);
        ASSERT_EQ(at83.flyoutDistances.size(), 25u);
        for (float d : at83.flyoutDistances) EXPECT_FLOAT_EQ(d, 4);
        ASSERT_EQ(at83.flyoutTilts.size(), 25u);
        for (float tilt : at83.flyoutTilts) EXPECT_FLOAT_EQ(tilt, 30);

        // One segment: it is the newest, turned by time * 4 + (frac - 1) * 63.
        recorder.clearRecord();
        tower->time = 67.3f;
        tower->draw();
        const ColumnRecord single = recordColumn(recorder.calls);
        EXPECT_EQ(single.segments, 1);
        EXPECT_NEAR(single.firstSegmentTurn, 67.3f * 4 + (0.05f - 1) * 63, 1e-2);

        // The draw leaves the matrix stack balanced and the light off.
        int depth = 0;
        for (const RecordedCall& call : recorder.calls)
            depth += call.op == RecordedCall::push ? 1 : call.op == RecordedCall::pop ? -1 : 0;
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(recorder.calls.back().op, RecordedCall::setLight);
        EXPECT_EQ(recorder.calls.back().b, 0);
        delete tower;
    });
    ASSERT_TRUE(runEngine(engine));
}

}  // namespace
