// The tests' engine double. Made without a window it never reaches GL: its
// buffers stay in system memory (as the engine makes them before run), its
// textures are MemoryTextures, and the recorded slots below only record. Run
// through runEngine it is a HarnessEngine whose recorded slots also reach the
// real device. Either way it records the calls that place and draw things
// and counts the engine objects alive.
//
//     TestEngine engine;                // loaders, meshes, effect arithmetic
//     MemoryFileSystem files;
//     Mesh* mesh = loadMesh("cube.cmsh");
//     EXPECT_EQ(engine.liveTextures(), 1u);
//
//     TestEngine engine([&](Engine& e) {   // on a real GL context
//         effect->draw();
//         EXPECT_EQ(static_cast<TestEngine&>(e).triangles.size(), 12u);
//     });
//     ASSERT_TRUE(runEngine(engine));
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Vertex.h"
#include "tests/support/EngineHarness.h"

struct RecordedCall {
    enum Op { push, pop, translate, rotate, triangle, renderState, setTexture, setLight };
    Op op;
    float a = 0, b = 0, c = 0, d = 0;  // the arguments, in call order
};

class TestEngine : public HarnessEngine {
public:
    // An engine that never runs.
    TestEngine();
    // An engine for runEngine, with the HarnessEngine's bodies.
    using HarnessEngine::HarnessEngine;
    ~TestEngine() override;

    void run(int width, int height, bool fullscreen, const std::string& caption, bool vsync,
             bool allowExtendedFeatures) override;
    Texture* createTexture(bool singleLevel, const uint32_t* pixels, int width,
                           int height) override;

    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotate(float angle, float x, float y, float z) override;
    void drawTriangle(const Vertex* v) override;
    void setVertexBuffer(VertexBuffer* buffer) override;
    void setIndexBuffer(IndexBuffer* buffer) override;
    void drawIndexedTriangles(int firstVertex, int vertexCount, int firstIndex,
                              int indexCount) override;
    void setRenderState(int type, int value) override;
    void setTexture(Texture* texture) override;
    void setLight(Light* light, bool enable) override;

    void clearRecord();
    std::vector<RecordedCall> calls;
    std::vector<std::array<Vertex, 3>> triangles;
    // The triangles of indexed draws, read from the current buffers.
    std::vector<std::array<Vertex, 3>> indexedTriangles;
    bool recording = true;

    // The engine's lists keep an empty slot where an object unlisted itself.
    size_t liveVertexBuffers() const;
    size_t liveIndexBuffers() const;
    size_t liveTextures() const;
    size_t liveLights() const;

private:
    void note(RecordedCall::Op op, float a = 0, float b = 0, float c = 0, float d = 0);
    bool onDevice = false;  // inside run, where GL is there to reach
    VertexBuffer* currentVertices = nullptr;
    IndexBuffer* currentIndices = nullptr;
};
