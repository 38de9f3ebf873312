// Render device core: the top-left viewport origin, the matrix transposes,
// clearing with each flag, and the GL context the engine asks for.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/EngineConstants.h"
#include "tests/support/EngineHarness.h"

namespace {

Matrix translation(float x, float y, float z) {
    Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix numbered() {
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    return m;
}

}  // namespace

TEST(Device, ContextHasTheRequestedBuffers) {
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            GLint depth = 0, stencil = 0, red = 0;
            GLboolean doubleBuffered = GL_FALSE;
            glGetIntegerv(GL_DEPTH_BITS, &depth);
            glGetIntegerv(GL_STENCIL_BITS, &stencil);
            glGetIntegerv(GL_RED_BITS, &red);
            glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
            EXPECT_GE(depth, 24);
            EXPECT_EQ(stencil, 8);
            EXPECT_EQ(red, 8);
            EXPECT_TRUE(doubleBuffered);
            EXPECT_EQ(engine.getWidth(), 80);
            EXPECT_EQ(engine.getHeight(), 60);
        },
        {80, 60}));
}

TEST(Device, ViewportOriginIsTheTopLeftCorner) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setViewport(0, 0, 32, 16);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 64 - 16);  // flush with the top of the window
        EXPECT_EQ(viewport[2], 32);
        EXPECT_EQ(viewport[3], 16);

        engine.setViewport(8, 10, 20, 30);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 8);
        EXPECT_EQ(viewport[1], 64 - 10 - 30);

        // A whole-viewport scissor box lands where the viewport says.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        engine.setClearColor(0xFF00FF00u);
        engine.clear(ClearFlag::colour);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_EQ(readRgb(8, 10), 0x00FF00u);
        EXPECT_EQ(readRgb(27, 39), 0x00FF00u);
        EXPECT_EQ(readRgb(7, 10), 0u);
        EXPECT_EQ(readRgb(8, 9), 0u);
        EXPECT_EQ(readRgb(8, 40), 0u);
    }));
}

TEST(Device, LoadMatrixIsUntransposedGetAndMultTranspose) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadMatrix(translation(1, 2, 3));
        float held[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, held);
        EXPECT_EQ(held[12], 1);
        EXPECT_EQ(held[13], 2);
        EXPECT_EQ(held[14], 3);

        Matrix read = engine.getMatrix();
        EXPECT_EQ(read.m[3], 1);
        EXPECT_EQ(read.m[7], 2);
        EXPECT_EQ(read.m[11], 3);
        EXPECT_EQ(read.m[12], 0);

        engine.loadIdentity();
        engine.multMatrix(numbered());
        glGetFloatv(GL_MODELVIEW_MATRIX, held);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(held[4 * c + r], numbered().m[4 * r + c]) << r << "," << c;
    }));
}

TEST(Device, GetMatrixReadsProjectionOnlyForModeZero) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setMatrixMode(MatrixMode::projection);
        EXPECT_EQ(engine.getMatrixMode(), 0);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_PROJECTION);
        engine.loadMatrix(translation(5, 0, 0));

        engine.setMatrixMode(2);
        EXPECT_EQ(engine.getMatrixMode(), 2);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        engine.loadMatrix(translation(0, 7, 0));

        EXPECT_EQ(engine.getMatrix().m[7], 7);
        EXPECT_EQ(engine.getMatrix().m[3], 0);
        engine.setMatrixMode(MatrixMode::projection);
        EXPECT_EQ(engine.getMatrix().m[3], 5);
    }));
}

TEST(Device, MatrixSlotsActOnTheCurrentStack) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadIdentity();
        engine.pushMatrix();
        engine.translate(1, 2, 3);
        engine.scale(2, 2, 2);
        Matrix moved = engine.getMatrix();
        EXPECT_EQ(moved.m[3], 1);
        EXPECT_EQ(moved.m[0], 2);
        engine.popMatrix();
        EXPECT_EQ(engine.getMatrix().m[3], 0);
        engine.rotate(90, 0, 0, 1);
        EXPECT_NEAR(engine.getMatrix().m[1], -1, 1e-6);  // row 0, column 1
    }));
}

// Each flag clears its own buffer only; the others keep what they held.
TEST(Device, ClearTouchesOnlyTheFlaggedBuffers) {
    struct Case {
        int flags;
        bool colour, depth, stencil;
    };
    const Case cases[] = {
        {0x0, false, false, false}, {0x2, true, false, false},
        {0x4, false, true, false},  {0x10, false, false, true},
        {0x16, true, true, true},   {0x1 | 0x8 | 0x20, false, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(runInEngine([&](Engine& engine) {
            glClearColor(0, 0, 1, 1);
            glClearDepth(0.25);
            glClearStencil(7);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glClearStencil(0);  // the engine leaves the stencil clear value alone

            engine.setClearColor(0x00FF0000u);
            engine.clear(c.flags);

            EXPECT_EQ(readRgb(3, 3), c.colour ? 0xFF0000u : 0x0000FFu) << c.flags;
            EXPECT_FLOAT_EQ(readDepth(3, 3), c.depth ? 1.0f : 0.25f) << c.flags;
            EXPECT_EQ(readStencil(3, 3), c.stencil ? 0 : 7) << c.flags;

            // The clear values are set on every call, flags or not; alpha is 0.
            float colour[4];
            double clearDepth = 0;
            glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
            glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
            EXPECT_FLOAT_EQ(colour[0], 1);
            EXPECT_FLOAT_EQ(colour[1], 0);
            EXPECT_FLOAT_EQ(colour[3], 0);
            EXPECT_EQ(clearDepth, 1.0);
        }));
    }
}

TEST(Device, ClearColourConvertsEachChannel) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setClearColor(0xFF336699u);
        engine.clear(ClearFlag::colour);
        EXPECT_EQ(readRgb(0, 0), 0x336699u);
        float colour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        EXPECT_FLOAT_EQ(colour[0], 0x33 / 255.0f);
        EXPECT_FLOAT_EQ(colour[1], 0x66 / 255.0f);
        EXPECT_FLOAT_EQ(colour[2], 0x99 / 255.0f);
    }));
}

TEST(Device, ColourMaskAndFrustumReachGl) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setColorMask(true, false, true, false);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0]);
        EXPECT_FALSE(mask[1]);
        EXPECT_TRUE(mask[2]);
        EXPECT_FALSE(mask[3]);
        engine.setColorMask(true, true, true, true);

        engine.setMatrixMode(MatrixMode::projection);
        engine.loadIdentity();
        engine.setFrustum(-1, 1, -1, 1, 1, 3);
        float held[16];
        glGetFloatv(GL_PROJECTION_MATRIX, held);
        EXPECT_FLOAT_EQ(held[0], 1);    // 2n / (r - l)
        EXPECT_FLOAT_EQ(held[10], -2);  // -(f + n) / (f - n)
        EXPECT_FLOAT_EQ(held[14], -3);  // -2fn / (f - n)
        EXPECT_FLOAT_EQ(held[11], -1);
    }));
}
