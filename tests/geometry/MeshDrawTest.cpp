// Mesh drawing on a real GL context: the order of the engine calls a draw
// makes, what it leaves behind in GL and in the render states, and the pixels
// of meshes loaded from both formats and from an archive.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/meshes/CmshWriter.h"

namespace {

// Saves the active texture unit, queries GL_TEXTURE_2D on the wanted unit and restores the active
// unit, so the check does not change the GL state the draw left.
bool texturingEnabled(int unit) {
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    const bool enabled = glIsEnabled(GL_TEXTURE_2D);
    glActiveTextureARB(GLenum(active));
    return enabled;
}

// Records the slots a mesh draw calls, skipping the calls the engine makes
// to itself from inside them (setVertexBuffer selects stages, a pop
// re-applies states).
struct Recorder : HarnessEngine {
    using HarnessEngine::HarnessEngine;

    std::vector<std::string> calls;
    std::map<const Texture*, std::string> names;
    bool recording = false;
    // Nesting of overridden calls: only calls at depth 1, made by the mesh itself, are noted, and
    // a call made from inside another override runs at depth 2.
    int depth = 0;
    // Two entries per draw: whether units 0 and 1 had texturing on at that moment.
    std::vector<bool> unitsTexturedAtDraw;

    struct Scope {
        explicit Scope(Recorder& r) : r(r) { ++r.depth; }
        ~Scope() { --r.depth; }
        Recorder& r;
    };
    void note(const std::string& call) {
        if (recording && depth == 1) calls.push_back(call);
    }
    // A null texture prints as null; a texture missing from names prints as an empty string,
    // because operator[] inserts it.
    std::string nameOf(const Texture* t) { return t ? names[t] : "null"; }

    void pushRenderStates() override {
        Scope s(*this);
        note("push");
        HarnessEngine::pushRenderStates();
    }
    void popRenderStates() override {
        Scope s(*this);
        note("pop");
        HarnessEngine::popRenderStates();
    }
    void setVertexBuffer(VertexBuffer* b) override {
        Scope s(*this);
        note("vertices");
        HarnessEngine::setVertexBuffer(b);
    }
    void setIndexBuffer(IndexBuffer* b) override {
        Scope s(*this);
        note("indices");
        HarnessEngine::setIndexBuffer(b);
    }
    void setTextureStage(int stage) override {
        Scope s(*this);
        note("stage " + std::to_string(stage));
        HarnessEngine::setTextureStage(stage);
    }
    void setRenderState(int type, int value) override {
        Scope s(*this);
        note("state " + std::to_string(type) + " " + std::to_string(value));
        HarnessEngine::setRenderState(type, value);
    }
    void setTexture(Texture* t) override {
        Scope s(*this);
        note("texture " + nameOf(t));
        HarnessEngine::setTexture(t);
    }
    void drawIndexedTriangles(int fv, int vc, int fi, int ic) override {
        Scope s(*this);
        // Sampled before the draw is passed on.
        unitsTexturedAtDraw.push_back(texturingEnabled(0));
        unitsTexturedAtDraw.push_back(texturingEnabled(1));
        note("draw " + std::to_string(fv) + " " + std::to_string(vc) + " " + std::to_string(fi) +
             " " + std::to_string(ic));
        HarnessEngine::drawIndexedTriangles(fv, vc, fi, ic);
    }
};

// A quad of two triangles in front of an identity camera, built by hand.
void buildQuad(Engine& engine, Mesh& mesh) {
    VertexBuffer* vertices = engine.createVertexBuffer(false, 4);
    Vertex* v = static_cast<Vertex*>(vertices->lock());
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // Each corner gets normal (0, 0, 1), white and texture coordinates of corner + 0.5, so
        // (-0.5, -0.5) maps to (0, 0) and (0.5, 0.5) to (1, 1).
        v[i] = Vertex{corners[i][0],        corners[i][1],        0, 0, 0, 1, 0xFFFFFFFFu,
                      corners[i][0] + 0.5f, corners[i][1] + 0.5f, 0, 0};
    }
    vertices->unlock();
    mesh.attachVertexBuffer(vertices);
    IndexBuffer* indices = engine.createIndexBuffer(false, 6);
    const uint32_t quad[] = {0, 1, 2, 0, 2, 3};
    std::copy(quad, quad + 6, indices->indices());
    indices->unlock();
    mesh.attachIndexBuffer(indices);
}

TEST(MeshDrawTest, SetsUpTheStagesItUsesAndUnbindsThem) {
    Recorder* recorder = nullptr;
    Recorder engine([&](Engine& e) {
        const uint32_t white = 0xFFFFFFFFu;
        Texture* base = e.createTexture(false, &white, 1, 1);
        Texture* env = e.createTexture(false, &white, 1, 1);
        recorder->names = {{base, "base"}, {env, "env"}};

        Mesh mesh;
        buildQuad(e, mesh);
        Material* both = mesh.addMaterial();
        // setRange takes first index, index count, first vertex and vertex count: (0, 3, 0, 4)
        // shows up as "draw 0 4 0 3", since the draw call lists first vertex and vertex count
        // first.
        both->setRange(0, 3, 0, 4);
        both->setStageTexture(0, base, "base.png");
        both->setStageTexture(1, env, "");
        // Stage states are (stage, type, value); stage 0 never sets type 5, and the expected list
        // shows its default of 33.
        both->setStageState(0, 4, 26);
        both->setStageState(1, 5, 34);
        both->setStageState(1, 4, 29);
        Material* secondOnly = mesh.addMaterial();
        // Second triangle over vertices 1 to 3, drawn as "draw 1 3 3 3".
        secondOnly->setRange(3, 3, 1, 3);
        // A texture on stage 1 alone: the draw neither binds it nor enables unit 1.
        secondOnly->setStageTexture(1, env, "");

        int before[9];
        // All nine tracked render states are saved so the pop can be checked against them.
        for (int type = 0; type < 9; ++type) before[type] = e.getRenderState(type);
        // Recording covers only mesh.draw, not the setup above.
        recorder->recording = true;
        mesh.draw();
        recorder->recording = false;

        // Each material sets up its stages, draws, then unbinds the texture of every stage it set
        // up; the whole draw sits inside one push and one pop.
        const std::vector<std::string> expected = {
            "push", "vertices", "indices", "stage 0", "state 5 33", "state 4 26", "texture base",
            "stage 1", "state 5 34", "state 4 29", "texture env", "draw 0 4 0 3", "stage 0",
            "texture null", "stage 1", "texture null",
            // Only a stage-1 texture: stage 0 alone is set up, untextured.
            "stage 0", "state 5 31", "state 4 25", "texture null", "draw 1 3 3 3", "stage 0",
            "texture null", "pop"};
        EXPECT_EQ(recorder->calls, expected);
        // Both units are textured for the first draw and neither for the second.
        EXPECT_EQ(recorder->unitsTexturedAtDraw,
                  (std::vector<bool>{true, true, /* second material */ false, false}));

        // Stage 1 was left untextured. (Stage 0 is textured again by the flush
        // of the last material's texture state, as every unbind is.) The
        // tracked states are those from before the draw.
        EXPECT_FALSE(texturingEnabled(1));
        for (int type = 0; type < 9; ++type) EXPECT_EQ(e.getRenderState(type), before[type]);
        // No blending stays enabled after the draw.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    });
    // The lambda reads recorder only when runEngine calls it, so the pointer is set after the
    // engine exists and before it runs.
    recorder = &engine;
    ASSERT_TRUE(runEngine(engine));
}

TEST(MeshDrawTest, EmptyMeshMakesNoCall) {
    Recorder* recorder = nullptr;
    Recorder engine([&](Engine&) {
        Mesh mesh;
        // A material range but no buffers: the draw must return before even the push.
        mesh.addMaterial()->setRange(0, 3, 0, 3);
        recorder->recording = true;
        mesh.draw();
        recorder->recording = false;
        EXPECT_TRUE(recorder->calls.empty());
    });
    recorder = &engine;
    ASSERT_TRUE(runEngine(engine));
}

// A cube of edge 1 around the origin, eight corners and twelve triangles.
const float cubeCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                 {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                 {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
// Both formats are built from these same twelve triangles, so their windings match when culling is
// on.
const int cubeTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};

// One untextured white material over all 12 triangles and 8 vertices.
std::vector<uint8_t> cubeCmsh() {
    CmshWriter w;
    w.addMaterial(0, 12, 0, 8);
    for (const auto& c : cubeCorners) w.addVertex(c[0], c[1], c[2], 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    for (const auto& t : cubeTriangles) w.addTriangle(t[0], t[1], t[2]);
    return w.bytes();
}

// The same cube as text; %g prints each ±0.5 exactly, so both files hold identical positions.
std::vector<uint8_t> cubeXml() {
    std::string text =
        "<mesh><materials count=\"1\"><material index=\"0\">"
        "<triangle start=\"0\" count=\"12\"/><vertex start=\"0\" count=\"8\"/>"
        "</material></materials><vertices count=\"8\">";
    for (int i = 0; i < 8; ++i) {
        // 300 bytes fit one vertex element with these short numbers.
        char line[300];
        std::snprintf(line, sizeof line,
                      "<vertice index=\"%d\"><position x=\"%g\" y=\"%g\" z=\"%g\"/>"
                      "<normal x=\"0\" y=\"0\" z=\"1\"/><color r=\"255\" g=\"255\" b=\"255\"/>"
                      "<texel u=\"0\" v=\"0\"/></vertice>",
                      i, double(cubeCorners[i][0]), double(cubeCorners[i][1]),
                      double(cubeCorners[i][2]));
        text += line;
    }
    text += "</vertices><triangles count=\"12\">";
    for (int i = 0; i < 12; ++i) {
        text += "<triangle index=\"" + std::to_string(i) + "\"><vertices vert1=\"" +
                std::to_string(cubeTriangles[i][0]) + "\" vert2=\"" +
                std::to_string(cubeTriangles[i][1]) + "\" vert3=\"" +
                std::to_string(cubeTriangles[i][2]) + "\"/></triangle>";
    }
    text += "</triangles></mesh>";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Draws the mesh turned so that three faces show, on black; returns the frame.
std::vector<uint32_t> drawTurned(Engine& e, Mesh* mesh) {
    // Both meshes get the same states and transforms, so any pixel difference comes from the
    // loaded data. Turning 30 degrees about x and 40 about y shows three faces.
    e.setClearColor(0xFF000000u);
    e.clear(ClearFlag::colour | ClearFlag::depth);
    e.setMatrixMode(MatrixMode::projection);
    e.loadIdentity();
    e.setMatrixMode(MatrixMode::modelView);
    e.loadIdentity();
    e.rotate(30, 1, 0, 0);
    e.rotate(40, 0, 1, 0);
    e.setRenderState(RenderState::depth, RenderState::depthLess);  // depth test, nearer wins
    e.setRenderState(RenderState::culling,
                     RenderState::cullBackCounterClockwise);  // back faces culled
    mesh->draw();
    return readPixels(0, 0, 64, 64);
}

TEST(MeshDrawTest, CubeFromXmlAndFromCmshLookTheSame) {
    // The extended path and the system-memory path are each checked.
    for (bool extended : {true, false}) {
        HarnessOptions options;
        options.extendedFeatures = extended;
        ASSERT_TRUE(runInEngine(
            [&](Engine& e) {
                MemoryFileSystem files;
                files.add("cube.cmsh", cubeCmsh());
                files.add("Cube.MSH", cubeXml());
                Mesh* binary = loadMesh("cube.cmsh");
                Mesh* text = loadMesh("Cube.MSH");
                ASSERT_NE(binary, nullptr);
                ASSERT_NE(text, nullptr);
                const std::vector<uint32_t> a = drawTurned(e, binary);
                const std::vector<uint32_t> b = drawTurned(e, text);
                int white = 0;
                // Alpha is masked off; the cube is white on black, so this counts covered pixels.
                for (uint32_t p : a) white += (p & 0xFFFFFF) == 0xFFFFFF;
                // The turned cube covers a good part of the 64 x 64 window,
                // not all of it.
                EXPECT_GT(white, 800);
                // That is, between 800 and 3000 of the 4096 pixels.
                EXPECT_LT(white, 3000);
                // The two formats must give identical frames, pixel for pixel.
                EXPECT_EQ(a, b) << "extended " << extended;
                delete binary;
                delete text;
            },
            options));
    }
}

// Two quads side by side: the left one's material names "blue.png", the right
// one's no texture. The mesh and the PNG (made by ImageMagick) are read from a
// zip archive made by the zip tool.
TEST(MeshDrawTest, MaterialTextureComesFromTheCurrentFileSystem) {
    // The left quad spans x -0.9 to -0.1 and the right one 0.1 to 0.9, both over y -0.4 to 0.4,
    // with texture coordinates from 0 to 0.8.
    TemporaryFolder folder;
    CmshWriter w;
    w.addMaterial(0, 2, 0, 4, "blue.png");
    w.addMaterial(2, 2, 4, 4);
    for (float left : {-0.9f, 0.1f}) {
        const float corners[4][2] = {{0, -0.4f}, {0.8f, -0.4f}, {0.8f, 0.4f}, {0, 0.4f}};
        for (const auto& c : corners)
            w.addVertex(left + c[0], c[1], 0, 0, 0, 1, 0xFFFFFFFFu, c[0], c[1] + 0.4f);
    }
    // Vertices 0 to 3 form the left quad and 4 to 7 the right one, two triangles each.
    for (int first : {0, 4}) {
        w.addTriangle(first, first + 1, first + 2);
        w.addTriangle(first, first + 2, first + 3);
    }
    folder.write("quads.cmsh", w.bytes());
    // A 16 x 16 image of one colour, so any sampled texel gives 0x3366CC.
    ASSERT_FALSE(makeImage("-size 16x16 xc:'#3366CC'", "blue.png", folder.path()).empty());
    ASSERT_TRUE(folder.run("zip -q meshes.zip quads.cmsh blue.png"));

    ASSERT_TRUE(runInEngine([&](Engine& e) {
        ZipFileSystem archive(folder.file("meshes.zip"));
        setCurrentFileSystem(&archive);
        // The archive stores quads.cmsh, so the upper-case name must still find it; the texture is
        // read from the same archive.
        Mesh* mesh = loadMesh("QUADS.cmsh");
        // Reset before any ASSERT can return, so the archive, destroyed when this lambda ends, is
        // never left current.
        setCurrentFileSystem(nullptr);
        ASSERT_NE(mesh, nullptr);
        Texture* texture = mesh->materialAt(0)->textures[0];
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(mesh->materialAt(0)->textureNames[0], "blue.png");
        EXPECT_EQ(texture->getWidth(), 16);
        EXPECT_EQ(mesh->materialAt(1)->textures[0], nullptr);

        e.setClearColor(0xFF000000u);
        e.clear(ClearFlag::colour | ClearFlag::depth);
        e.setMatrixMode(MatrixMode::projection);
        e.loadIdentity();
        e.setMatrixMode(MatrixMode::modelView);
        e.loadIdentity();
        e.setRenderState(RenderState::depth, RenderState::depthOff);
        mesh->draw();
        // Pixel x 16 of 64 maps to about -0.48, inside the left quad, and 48 to about 0.52, inside
        // the right one. x 32 lies in the gap between the quads, and y 4 maps to about ±0.86,
        // outside their ±0.4.
        EXPECT_EQ(readRgb(16, 32), 0x3366CCu);  // textured
        // White means stage 0 was untextured for the right quad, rather than still holding the
        // left quad's texture.
        EXPECT_EQ(readRgb(48, 32), 0xFFFFFFu);  // untextured, not the left quad's texture
        EXPECT_EQ(readRgb(32, 4), 0x000000u);
        delete mesh;
    }));
}

}  // namespace
