// Image flash overlay: intensity over the show, which slots it opens, how
// often slots re-pick, and that quiet stretches touch nothing.
#include <gtest/gtest.h>

#include "effects/FlashOverlayEffect.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"

namespace {

// Open slots always form a prefix of each row, so one count per row describes every slot.
struct SlotCase {
    float time;
    float intensity;
    int frontOpen;  // slots 0 .. frontOpen - 1 are open
    int backOpen;
};

// Shared by the next two tests in this order. The last case traces 8.5 * (98 - 99) * 0.25 =
// -2.125, and a negative intensity opens no slot.
const SlotCase slotCases[] = {
    {21.0f, 3, 2, 6},       // peak of the first flash: everything
    {30, 0, 0, 0},          // quiet stretch
    {60, 0.216216f, 0, 1},  // only back slot 0 (0.25 is not below 0.216)
    {67.5f, 0.513514f, 0, 3},
    {95, 4.875f, 2, 6},
    {98, 0, 0, 0},        // at and after 98 nothing
    {99, -2.125f, 0, 0},  // 8.5 * (98 - 99) * 0.25
};

// Each slot is checked against its index: slot i must be open exactly when i is below the case's
// count.
TEST(FlashOverlay, IntensityAndOpenSlots) {
    for (const SlotCase& c : slotCases) {
        const float intensity = FlashOverlayEffect::intensityAt(c.time);
        EXPECT_NEAR(intensity, c.intensity, 1e-4) << "at " << c.time;
        for (int i = 0; i < FlashOverlayEffect::frontSlotCount; ++i)
            EXPECT_EQ(FlashOverlayEffect::frontSlotOpen(i, intensity), i < c.frontOpen)
                << "front " << i << " at " << c.time;
        for (int i = 0; i < FlashOverlayEffect::backSlotCount; ++i)
            EXPECT_EQ(FlashOverlayEffect::backSlotOpen(i, intensity), i < c.backOpen)
                << "back " << i << " at " << c.time;
    }
}

// Every slot is preset to 5 so that a closed slot reading -1 proves update emptied it; an open
// slot must carry the current time and an index from -1 to 9.
TEST(FlashOverlay, UpdatePicksOpenSlotsAndEmptiesClosedOnes) {
    MemoryFileSystem files;
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        auto* overlay = new FlashOverlayEffect;
        overlay->init(&engine);
        // One overlay serves every case; setState restores the filled slots before each update.
        for (const SlotCase& c : slotCases) {
            // Fill every slot first so that emptying shows.
            FlashOverlayState filled;
            for (int& slot : filled.frontSlots) slot = 5;
            for (int& slot : filled.backSlots) slot = 5;
            overlay->setState(filled);
            overlay->time = c.time;
            overlay->update();
            const FlashOverlayState& picked = overlay->state();
            for (int i = 0; i < FlashOverlayEffect::frontSlotCount; ++i) {
                if (i < c.frontOpen) {
                    EXPECT_EQ(picked.frontTimes[i], c.time) << "front " << i << " picked";
                    EXPECT_GE(picked.frontSlots[i], -1);
                    EXPECT_LE(picked.frontSlots[i], 9);
                } else {
                    EXPECT_EQ(picked.frontSlots[i], -1) << "front " << i << " at " << c.time;
                }
            }
            for (int i = 0; i < FlashOverlayEffect::backSlotCount; ++i) {
                if (i < c.backOpen)
                    EXPECT_EQ(picked.backTimes[i], c.time) << "back " << i << " picked";
                else
                    EXPECT_EQ(picked.backSlots[i], -1) << "back " << i << " at " << c.time;
            }
        }
        delete overlay;
    }));
}

TEST(FlashOverlay, SlotsRepickAtTheirRates) {
    MemoryFileSystem files;
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        auto* overlay = new FlashOverlayEffect;
        overlay->init(&engine);
        overlay->time = 20.9f;
        overlay->update();
        // Front slots wait more than 0.2 s, back slots more than 0.125 s.
        const struct {
            float time, front, back;
        } steps[] = {{21.0f, 20.9f, 20.9f}, {21.05f, 20.9f, 21.05f}, {21.15f, 21.15f, 21.05f}};
        for (const auto& step : steps) {
            overlay->time = step.time;
            overlay->update();
            EXPECT_FLOAT_EQ(overlay->state().frontTimes[0], step.front) << step.time;
            EXPECT_FLOAT_EQ(overlay->state().backTimes[0], step.back) << step.time;
        }
        delete overlay;
    }));
}

TEST(FlashOverlay, QuietStretchTouchesNothing) {
    MemoryFileSystem files;
    // Every ".jpg" is served a white 8x8 image so that init can load its textures.
    files.setFallback(".jpg", makeImage("-size 8x8 xc:white"));
    TestEngine engine([&](Engine& e) {
        auto& recorder = static_cast<TestEngine&>(e);
        auto* overlay = new FlashOverlayEffect;
        overlay->init(&e);
        // The record is cleared after init so that loading calls do not count.
        recorder.clearRecord();
        // Ten steps, 21.6 s to 57.6 s, all in the quiet stretch; neither update nor draw may reach
        // any engine slot.
        for (float t = 21.6f; t < 58; t += 4) {
            overlay->time = t;
            overlay->update();
            overlay->draw();
        }
        EXPECT_TRUE(recorder.calls.empty());
        delete overlay;
    });
    ASSERT_TRUE(runEngine(engine));
}

}  // namespace
