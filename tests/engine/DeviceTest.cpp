// Render device core: viewport origin, matrix transposes, clearing.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "tests/support/EngineHarness.h"

TEST(Clear, ColourFlagClearsToTheRgbOfThePackedColour)
{
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setClearColor(0xFFFF0000u);
        engine.clear(0x2);
        EXPECT_EQ(readRgb(0, 0), 0xFF0000u);
        EXPECT_EQ(readRgb(63, 63), 0xFF0000u);
        printf("alpha %08x\n", readPixel(0,0));
    }));
}
