// Buffers and drawing: both buffer paths, the indexed, strip and immediate
// draws, the two colour channel orders, the array layout and texture stages.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "tests/support/EngineHarness.h"

namespace {

// Identity transforms, so positions are normalised device coordinates, and
// no depth test, culling or texturing.
void flatSetup(Engine& engine) {
    engine.setClearColor(0);
    engine.clear(ClearFlag::colour | ClearFlag::depth);
    engine.setMatrixMode(MatrixMode::projection);
    engine.loadIdentity();
    engine.setMatrixMode(MatrixMode::modelView);
    engine.loadIdentity();
    engine.setRenderState(RenderState::depth, RenderState::depthOff);
    engine.setRenderState(RenderState::culling, RenderState::cullOff);
    engine.setRenderState(RenderState::texturing, RenderState::texturingOff);
}

Vertex at(float x, float y, uint32_t colour) {
    Vertex v = {};
    v.x = x;
    v.y = y;
    v.colour = colour;
    return v;
}

// Three triangles: top-left, top-right and bottom of the window.
void fillThreeTriangles(VertexBuffer* vertices, IndexBuffer* indices, uint32_t colour) {
    const float corners[9][2] = {{-1, 1},   {-0.1f, 1}, {-1, 0.1f},   // top-left
                                 {0.1f, 1}, {1, 1},     {1, 0.1f},    // top-right
                                 {-1, -1},  {1, -1},    {0, -0.1f}};  // bottom
    Vertex* v = static_cast<Vertex*>(vertices->lock());
    uint32_t* index = static_cast<uint32_t*>(indices->lock());
    for (int i = 0; i < 9; ++i) {
        v[i] = at(corners[i][0], corners[i][1], colour);
        index[i] = static_cast<uint32_t>(i);
    }
    vertices->unlock();
    indices->unlock();
}

}  // namespace

// The immediate slots read 0xAARRGGBB and drop alpha; arrays read the word's
// bytes in memory order as red, green, blue, alpha.
TEST(Drawing, ImmediateAndArrayDrawsReadTheColourWordDifferently) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        flatSetup(engine);
        const uint32_t word = 0x80FF0000u;  // alpha 128, red byte 255

        engine.setRenderState(RenderState::blend, RenderState::blendOff);
        Vertex left[3] = {at(-1, -1, word), at(-0.1f, -1, word), at(-1, 1, word)};
        engine.drawTriangle(left);

        VertexBuffer* vertices = engine.createVertexBuffer(false, 3);
        IndexBuffer* indices = engine.createIndexBuffer(false, 3);
        Vertex* v = vertices->vertices();
        v[0] = at(0.1f, -1, word);
        v[1] = at(1, -1, word);
        v[2] = at(1, 1, word);
        uint32_t* index = indices->indices();
        index[0] = 0;
        index[1] = 1;
        index[2] = 2;
        vertices->unlock();
        indices->unlock();
        engine.setVertexBuffer(vertices);
        engine.setIndexBuffer(indices);
        engine.setRenderState(RenderState::blend,
                              RenderState::blendAlpha);  // colour array on, alpha blending
        engine.drawIndexedTriangles(0, 3, 0, 3);
        engine.setRenderState(RenderState::blend, RenderState::blendOff);

        EXPECT_EQ(readRgb(5, 40), 0xFF0000u);  // red, alpha ignored
        // Blue at alpha 128 over black.
        EXPECT_LE(channelDistance(readRgb(60, 40), 0x000080u), 1) << std::hex << readRgb(60, 40);
    }));
}

TEST(Drawing, WhiteIsTheSameOnBothPaths) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        flatSetup(engine);
        Vertex left[3] = {at(-1, -1, ~0u), at(-0.1f, -1, ~0u), at(-1, 1, ~0u)};
        engine.drawTriangle(left);
        VertexBuffer* vertices = engine.createVertexBuffer(true, 3);
        Vertex* v = vertices->vertices();
        v[0] = at(0.1f, -1, ~0u);
        v[1] = at(1, -1, ~0u);
        v[2] = at(1, 1, ~0u);
        engine.setVertexBuffer(vertices);
        engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
        engine.drawTriangleStrip(0, 3);
        EXPECT_EQ(readRgb(5, 40), 0xFFFFFFu);
        EXPECT_EQ(readRgb(60, 40), 0xFFFFFFu);
    }));
}

// Both buffer kinds draw; firstIndex picks the indices, the vertex range is
// not used, and primitiveCount grows by the index count.
TEST(Drawing, BothBufferPathsDrawTheIndexedRange) {
    for (bool systemMemory : {true, false}) {
        ASSERT_TRUE(runInEngine([&](Engine& engine) {
            flatSetup(engine);
            VertexBuffer* vertices = engine.createVertexBuffer(systemMemory, 9);
            IndexBuffer* indices = engine.createIndexBuffer(systemMemory, 9);
            EXPECT_EQ(vertices->isSystemMemory(), systemMemory);
            EXPECT_EQ(indices->isSystemMemory(), systemMemory);
            EXPECT_EQ(vertices->getBufferName() != 0, !systemMemory);
            EXPECT_EQ(indices->getBufferName() != 0, !systemMemory);
            EXPECT_EQ(vertices->getCount(), 9);
            fillThreeTriangles(vertices, indices, 0xFF00FF00u);

            engine.setVertexBuffer(vertices);
            engine.setIndexBuffer(indices);
            engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
            int before = engine.getPrimitiveCount();
            engine.drawIndexedTriangles(0, 1, 6, 3);
            EXPECT_EQ(engine.getPrimitiveCount(), before + 3);

            EXPECT_EQ(readRgb(32, 60), 0x00FF00u) << "systemMemory " << systemMemory;
            EXPECT_EQ(readRgb(4, 4), 0u);
            EXPECT_EQ(readRgb(60, 4), 0u);

            engine.drawIndexedTriangles(0, 9, 0, 6);
            EXPECT_EQ(readRgb(4, 4), 0x00FF00u);
            EXPECT_EQ(readRgb(60, 4), 0x00FF00u);
            EXPECT_EQ(engine.getPrimitiveCount(), before + 9);

            engine.drawIndexedLines(0, 9, 0, 4);
            EXPECT_EQ(engine.getPrimitiveCount(), before + 13);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }));
    }
}

TEST(Drawing, UnlockUploadsTheWholeStorageToTheBufferObject) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        ASSERT_TRUE(engine.getExtendedFeatures());
        VertexBuffer* vertices = engine.createVertexBuffer(false, 2);
        IndexBuffer* indices = engine.createIndexBuffer(false, 3);
        vertices->vertices()[1] = at(5, 6, 0x12345678u);
        uint32_t* index = indices->indices();
        index[0] = 7;
        index[1] = 8;
        index[2] = 9;
        vertices->unlock();
        indices->unlock();

        Vertex uploaded[2];
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertices->getBufferName());
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof uploaded, uploaded);
        EXPECT_EQ(uploaded[1].x, 5);
        EXPECT_EQ(uploaded[1].colour, 0x12345678u);
        EXPECT_EQ(uploaded[0].colour, 0xFFFFFFFFu);
        uint32_t uploadedIndices[3];
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, indices->getBufferName());
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof uploadedIndices, uploadedIndices);
        EXPECT_EQ(uploadedIndices[2], 9u);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }));
}

TEST(Drawing, NewVertexBuffersAreOpaqueWhite) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        for (bool systemMemory : {true, false}) {
            VertexBuffer* vertices = engine.createVertexBuffer(systemMemory, 5);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(vertices->vertices()[i].colour, 0xFFFFFFFFu);
            EXPECT_EQ(vertices->lock(), static_cast<void*>(vertices->vertices()));
        }
    }));
}

TEST(Drawing, StripsDrawFromTheVertexBuffer) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        flatSetup(engine);
        VertexBuffer* vertices = engine.createVertexBuffer(false, 4);
        Vertex* v = vertices->vertices();
        v[0] = at(-1, -1, 0xFF0000FFu);
        v[1] = at(1, -1, 0xFF0000FFu);
        v[2] = at(-1, 1, 0xFF0000FFu);
        v[3] = at(1, 1, 0xFF0000FFu);
        vertices->unlock();
        engine.setVertexBuffer(vertices);
        engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
        int before = engine.getPrimitiveCount();
        engine.drawTriangleStrip(0, 4);
        EXPECT_EQ(engine.getPrimitiveCount(), before + 2);
        // Memory order red, green, blue: 0xFF0000FF has its red byte first.
        EXPECT_EQ(readRgb(2, 2), 0xFF0000u);
        EXPECT_EQ(readRgb(61, 61), 0xFF0000u);

        engine.drawLineStrip(0, 3);
        EXPECT_EQ(engine.getPrimitiveCount(), before + 4);
        engine.drawLineStrip(0, 1);
        engine.drawTriangleStrip(0, 2);
        EXPECT_EQ(engine.getPrimitiveCount(), before + 4);
    }));
}

TEST(Drawing, ImmediateLinesAndTrianglesCountOneEach) {
    ASSERT_TRUE(runFrames([](Engine& engine, int frame, float) {
        flatSetup(engine);
        EXPECT_EQ(engine.getPrimitiveCount(), 0) << "frame " << frame;  // reset per frame
        Vertex line[2] = {at(-1, 0, ~0u), at(1, 0, ~0u)};
        Vertex triangle[3] = {at(-1, -1, ~0u), at(1, -1, ~0u), at(-1, 1, ~0u)};
        engine.drawLine(line);
        engine.drawTriangle(triangle);
        EXPECT_EQ(engine.getPrimitiveCount(), 2);
        return frame < 1;
    }));
}

// The arrays are laid out over the 44-byte vertex: unit 0 reads texture set
// 0 and unit 1 set 1, and the current stage survives setVertexBuffer.
TEST(Drawing, VertexBufferArraysFollowTheVertexLayout) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        VertexBuffer* vertices = engine.createVertexBuffer(true, 4);
        const char* base = static_cast<const char*>(vertices->lock());
        engine.setTextureStage(1);
        engine.setVertexBuffer(vertices);
        EXPECT_EQ(engine.getTextureStage(), 1);
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        EXPECT_EQ(active, GL_TEXTURE1_ARB);

        struct Array {
            GLenum pointer;
            GLenum stride;
            int offset;
        };
        const Array arrays[] = {{GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_STRIDE, 0},
                                {GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_STRIDE, 12},
                                {GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_STRIDE, 24}};
        for (const Array& a : arrays) {
            void* pointer = nullptr;
            GLint stride = 0;
            glGetPointerv(a.pointer, &pointer);
            glGetIntegerv(a.stride, &stride);
            EXPECT_EQ(pointer, base + a.offset);
            EXPECT_EQ(stride, 44);
        }
        for (int unit = 0; unit < 2; ++unit) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
            void* pointer = nullptr;
            glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
            EXPECT_EQ(pointer, base + 28 + 8 * unit) << "unit " << unit;
        }
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));

        // Buffer objects: the same layout as offsets into the bound buffer.
        VertexBuffer* gpu = engine.createVertexBuffer(false, 4);
        gpu->unlock();
        engine.setVertexBuffer(gpu);
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), gpu->getBufferName());
        void* pointer = nullptr;
        glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 24u);

        // Back to client memory: the buffer binding is released.
        engine.setVertexBuffer(vertices);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(bound, 0);
        engine.setTextureStage(0);
    }));
}

TEST(Drawing, TextureStagesSelectTheGlUnits) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        EXPECT_EQ(engine.getTextureStage(), 0);
        engine.setTextureStage(1);
        GLint active = 0, client = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &client);
        EXPECT_EQ(active, GL_TEXTURE1_ARB);
        EXPECT_EQ(client, GL_TEXTURE1_ARB);
        EXPECT_EQ(engine.getTextureStage(), 1);
        engine.setTextureStage(0);
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        EXPECT_EQ(active, GL_TEXTURE0_ARB);
    }));
}

// Without the extended path everything lives in client memory and only one
// texture unit is used.
TEST(Drawing, WithoutExtendedFeaturesClientMemoryAndOneUnit) {
    HarnessOptions options;
    options.extendedFeatures = false;
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            EXPECT_FALSE(engine.getExtendedFeatures());
            EXPECT_TRUE(engine.hasExtendedFeatures());  // the driver could, run was told not to
            flatSetup(engine);

            VertexBuffer* vertices = engine.createVertexBuffer(false, 9);
            IndexBuffer* indices = engine.createIndexBuffer(false, 9);
            EXPECT_TRUE(vertices->isSystemMemory());
            EXPECT_TRUE(indices->isSystemMemory());
            EXPECT_EQ(vertices->getBufferName(), 0u);
            EXPECT_EQ(indices->getBufferName(), 0u);
            fillThreeTriangles(vertices, indices, 0xFFFFFFFFu);
            GLint bound = -1;
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
            EXPECT_EQ(bound, 0);  // unlock made no GL call

            engine.setTextureStage(1);
            EXPECT_EQ(engine.getTextureStage(), 1);
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            EXPECT_EQ(active, GL_TEXTURE0_ARB);  // only the number was stored

            engine.setVertexBuffer(vertices);
            engine.setIndexBuffer(indices);
            glClientActiveTextureARB(GL_TEXTURE1_ARB);
            void* unitOne = nullptr;
            glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &unitOne);
            EXPECT_EQ(unitOne, nullptr);  // unit 1 is never given an array
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
            engine.setTextureStage(0);

            engine.setRenderState(RenderState::blend, RenderState::blendAlpha);
            engine.drawIndexedTriangles(0, 9, 0, 9);
            EXPECT_EQ(readRgb(4, 4), 0xFFFFFFu);
            EXPECT_EQ(readRgb(32, 60), 0xFFFFFFu);
            engine.setRenderState(RenderState::blend, RenderState::blendOff);

            Vertex triangle[3] = {at(-1, -1, 0xFF0000FFu), at(1, -1, 0xFF0000FFu),
                                  at(0, 1, 0xFF0000FFu)};
            engine.drawTriangle(triangle);
            EXPECT_EQ(readRgb(32, 40), 0x0000FFu);
        },
        options));
}
