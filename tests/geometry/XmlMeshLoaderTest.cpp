// XML mesh loading without a window: documents written out here, parsed by the
// project's XML model, read back through a headless engine.
#include <gtest/gtest.h>

#include <string>

#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "resources/FileData.h"
#include "geometry/XmlMeshLoader.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TinyBmp.h"

namespace {

// Builds one vertice element with the given slot index, position and colour, and with the normal
// fixed at (0, 0, 1) and the texel fixed at (0.25, 0.5). std::to_string writes floats with six
// decimals, so -1.5f becomes "-1.500000".
std::string vertice(int index, float x, float y, float z, int r = 255, int g = 255, int b = 255) {
    return "<vertice index=\"" + std::to_string(index) + "\"><position x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" z=\"" + std::to_string(z) +
           "\"/><normal x=\"0\" y=\"0\" z=\"1\"/><color r=\"" + std::to_string(r) + "\" g=\"" +
           std::to_string(g) + "\" b=\"" + std::to_string(b) +
           "\"/><texel u=\"0.25\" v=\"0.5\"/></vertice>";
}

// Builds one triangle element that names three vertex slots by number.
std::string triangle(int index, int a, int b, int c) {
    return "<triangle index=\"" + std::to_string(index) + "\"><vertices vert1=\"" +
           std::to_string(a) + "\" vert2=\"" + std::to_string(b) + "\" vert3=\"" +
           std::to_string(c) + "\"/></triangle>";
}

// Builds a material element with a triangle run given by start and count, a vertex run that starts
// at the material's own index with a count of 4, and an optional texture.
std::string material(int index, int firstTriangle, int triangleCount,
                     const std::string& texture = "") {
    std::string text = "<material index=\"" + std::to_string(index) + "\"><triangle start=\"" +
                       std::to_string(firstTriangle) + "\" count=\"" +
                       std::to_string(triangleCount) + "\"/><vertex start=\"" +
                       std::to_string(index) + "\" count=\"4\"/>";
    // A texture element is written only for a non-empty name, so materials built without one
    // reference no file at all.
    if (!texture.empty()) text += "<texture filename=\"" + texture + "\"/>";
    return text + "</material>";
}

// Four vertices and two triangles of a unit square.
const std::string squareVertices = "<vertices count=\"4\">" + vertice(0, 0, 0, 0) +
                                   vertice(1, 1, 0, 0) + vertice(2, 1, 1, 0) + vertice(3, 0, 1, 0) +
                                   "</vertices>";
// Two triangles, (0, 1, 2) and (0, 2, 3), that cover the square with six indices.
const std::string squareTriangles =
    "<triangles count=\"2\">" + triangle(0, 0, 1, 2) + triangle(1, 0, 2, 3) + "</triangles>";

// Gives each test a fresh TestEngine, whose live buffer and texture counts the rejection checks
// compare, and a MemoryFileSystem in which the constructor registers wall.bmp so that texture
// names can be resolved.
class XmlMeshLoaderTest : public ::testing::Test {
protected:
    XmlMeshLoaderTest() { files.add("wall.bmp", tinyBmp(10, 20, 30)); }

    // Wraps the text as a file named mesh.msh and runs a new loader on it. The caller owns the
    // returned Mesh, which is null on rejection, and must delete it.
    Mesh* load(const std::string& text) {
        FileData file("mesh.msh", text.data(), uint32_t(text.size()));
        return XmlMeshLoader().load(&file, false);
    }

    // Records the live vertex buffer, index buffer and texture counts before loading. It then
    // requires a null result and unchanged counts, so a rejected document may not leave anything
    // it created behind. The delete frees a mesh that was wrongly accepted and does nothing on
    // null.
    void expectRejected(const std::string& text, const std::string& what) {
        const size_t vertexBuffers = engine.liveVertexBuffers();
        const size_t indexBuffers = engine.liveIndexBuffers();
        const size_t textures = engine.liveTextures();
        Mesh* mesh = load(text);
        EXPECT_EQ(mesh, nullptr) << what;
        delete mesh;
        EXPECT_EQ(engine.liveVertexBuffers(), vertexBuffers) << what;
        EXPECT_EQ(engine.liveIndexBuffers(), indexBuffers) << what;
        EXPECT_EQ(engine.liveTextures(), textures) << what;
    }

    TestEngine engine;
    MemoryFileSystem files;
};

// Vertices and triangles appear in slot order 1 then 0, which shows that each element lands in the
// slot its index attribute names and not in document order. The material's run of 2 triangles
// becomes 6 indices.
TEST_F(XmlMeshLoaderTest, ReadsEveryField) {
    const std::string text =
        "<mesh><materials count=\"1\">" + material(0, 0, 2, "wall.bmp") +
        "</materials><vertices count=\"2\">" + vertice(1, -1.5f, 2, 3, 255, 0, 0) +
        vertice(0, 4, -5, 0.25f, 1, 2, 3) + "</vertices><triangles count=\"2\">" +
        triangle(1, 1, 1, 0) + triangle(0, 0, 1, 1) + "</triangles></mesh>";
    Mesh* mesh = load(text);
    ASSERT_NE(mesh, nullptr);

    ASSERT_EQ(mesh->materialCount(), 1);
    const Material* m = mesh->materialAt(0);
    EXPECT_EQ(m->firstIndex, 0);
    EXPECT_EQ(m->indexCount, 6);
    EXPECT_EQ(m->firstVertex, 0);
    EXPECT_EQ(m->vertexCount, 4);
    EXPECT_EQ(m->textureState[0], 33);
    EXPECT_EQ(m->textureNames[0], "wall.bmp");
    ASSERT_NE(m->textures[0], nullptr);

    ASSERT_EQ(mesh->vertexBuffer->getCount(), 2);
    const Vertex& v = mesh->vertexBuffer->vertices()[1];
    EXPECT_FLOAT_EQ(v.x, -1.5f);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 3);
    EXPECT_FLOAT_EQ(v.nz, 1);
    EXPECT_FLOAT_EQ(v.u0, 0.25f);
    EXPECT_FLOAT_EQ(v.v0, 0.5f);
    // The document carries one texel per vertex, so the second texture coordinate pair stays zero.
    EXPECT_EQ(v.u1, 0);
    EXPECT_EQ(v.v1, 0);
    // r 255, g 0, b 0 is the word 0x00FF0000, alpha byte zero.
    EXPECT_EQ(v.colour, 0x00FF0000u);
    // Slot 0 had r 1, g 2, b 3: red sits in bits 16 to 23, green in bits 8 to 15 and blue in bits
    // 0 to 7.
    EXPECT_EQ(mesh->vertexBuffer->vertices()[0].colour, 0x00010203u);

    ASSERT_EQ(mesh->indexBuffer->getCount(), 6);
    // Triangle slot 0 is (0, 1, 1) and slot 1 is (1, 1, 0), so the six indices read in slot order.
    const uint32_t expected[] = {0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->indexBuffer->indices()[i], expected[i]) << i;

    // x spans -1.5 to 4 and y spans -5 to 2, so the height is 7.
    EXPECT_FLOAT_EQ(mesh->boundsMin.x, -1.5f);
    EXPECT_FLOAT_EQ(mesh->boundsMax.x, 4);
    EXPECT_FLOAT_EQ(mesh->size.y, 7);
    delete mesh;
}

// The count of 3 admits indices 0 to 2. Index 3 and index -1 are dropped, and index 1 appears
// twice.
TEST_F(XmlMeshLoaderTest, MaterialsLoadInIndexOrder) {
    // Indices 2, 0, 1 in the document, plus two the count excludes and one
    // index carried twice.
    const std::string text = "<mesh><materials count=\"3\">" + material(2, 2, 0) +
                             material(3, 0, 1) + material(0, 0, 1) + material(-1, 0, 1) +
                             material(1, 1, 1) + material(1, 0, 2) + "</materials>" +
                             squareVertices + squareTriangles + "</mesh>";
    Mesh* mesh = load(text);
    ASSERT_NE(mesh, nullptr);
    // Four materials remain: one at index 0, two at index 1 and one at index 2. The two at index 1
    // keep their document order, which is why the first indices read 3 and then 0. Material 2 has
    // an empty run, and its first index is 2 * 3 = 6.
    ASSERT_EQ(mesh->materialCount(), 4);
    // Each material's first vertex is its index attribute (see material()).
    const int expectedFirstVertex[] = {0, 1, 1, 2};
    const int expectedFirstIndex[] = {0, 3, 0, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh->materialAt(i)->firstVertex, expectedFirstVertex[i]) << i;
        EXPECT_EQ(mesh->materialAt(i)->firstIndex, expectedFirstIndex[i]) << i;
    }
    delete mesh;
}

// With a count of 3, only vertice slots 0 and 2 are written, from (1, 1, 1) and (2, 2, 2). Only
// triangle slot 0 is written.
TEST_F(XmlMeshLoaderTest, ElementsOutsideTheirListAreSkipped) {
    // A "vertex" element inside "vertices" is not a vertex; "vertice" and
    // "triangle" slots outside the counts are skipped, not written.
    const std::string text =
        "<mesh><materials count=\"1\">" + material(0, 0, 2) + "</materials>" +
        "<vertices count=\"3\"><vertex index=\"1\"><position x=\"9\" y=\"9\" z=\"9\"/></vertex>" +
        vertice(0, 1, 1, 1) + vertice(3, 50, 50, 50) + vertice(-1, -50, -50, -50) +
        vertice(2, 2, 2, 2) + "</vertices><triangles count=\"2\">" + triangle(2, 0, 0, 0) +
        triangle(-1, 0, 0, 0) + triangle(0, 0, 1, 2) + "</triangles></mesh>";
    Mesh* mesh = load(text);
    ASSERT_NE(mesh, nullptr);
    const Vertex* v = mesh->vertexBuffer->vertices();
    // Slot 1 was never filled: zero position, white.
    EXPECT_EQ(v[1].x, 0);
    EXPECT_EQ(v[1].colour, 0xFFFFFFFFu);
    // Bounds cover all three slots, including the unfilled slot 1 at x 0, and none of the skipped
    // vertices at ±50.
    EXPECT_EQ(mesh->boundsMin.x, 0);
    EXPECT_EQ(mesh->boundsMax.x, 2);
    // Triangle slot 1 was never filled: it stays at vertex 0.
    const uint32_t expected[] = {0, 1, 2, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->indexBuffer->indices()[i], expected[i]) << i;
    delete mesh;
}

// Channels of 300, -5 and 128 clamp to 255, 0 and 128, which gives 0x00FF0080. The mesh also has
// no materials list.
TEST_F(XmlMeshLoaderTest, ColourChannelsAreClampedToBytes) {
    const std::string text = "<mesh><vertices count=\"1\">" + vertice(0, 0, 0, 0, 300, -5, 128) +
                             "</vertices><triangles count=\"1\">" + triangle(0, 0, 0, 0) +
                             "</triangles></mesh>";
    Mesh* mesh = load(text);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexBuffer->vertices()[0].colour, 0x00FF0080u);
    EXPECT_EQ(mesh->materialCount(), 0);
    delete mesh;
}

TEST_F(XmlMeshLoaderTest, BadIndicesRangesAndCountsAreRejected) {
    // One material over both square triangles, so each case below fails only on the element it
    // alters.
    const std::string materials = "<materials count=\"1\">" + material(0, 0, 2) + "</materials>";
    struct Case {
        const char* what;
        std::string text;
    };
    // Index 4 is one past the last of four vertices. A run starting at triangle 1 with count 2
    // needs a triangle 2 that does not exist. The huge counts claim far more elements than the
    // text has.
    const Case cases[] = {
        {"vertex index equal to the count", "<m>" + materials + squareVertices +
                                                "<triangles count=\"2\">" + triangle(0, 0, 1, 4) +
                                                "</triangles></m>"},
        {"negative vertex index", "<m>" + materials + squareVertices + "<triangles count=\"1\">" +
                                      triangle(0, -1, 1, 2) + "</triangles></m>"},
        {"run past the last triangle", "<m><materials count=\"1\">" + material(0, 1, 2) +
                                           "</materials>" + squareVertices + squareTriangles +
                                           "</m>"},
        {"negative run", "<m><materials count=\"1\">" + material(0, 0, -1) + "</materials>" +
                             squareVertices + squareTriangles + "</m>"},
        {"negative vertex count", "<m><vertices count=\"-1\"/>" + squareTriangles + "</m>"},
        {"negative material count", "<m><materials count=\"-3\"/></m>"},
        {"more vertices than the text could hold",
         "<m><vertices count=\"100000000\"/>" + squareTriangles + "</m>"},
        {"more triangles than the text could hold",
         "<m>" + squareVertices + "<triangles count=\"2000000000\"/></m>"},
        {"no root element", ""},
        {"not XML", "\x01\x02 this is not a mesh"},
    };
    for (const Case& c : cases) expectRejected(c.text, c.what);
}

// A mesh missing either geometry list keeps both buffers null and a zero size. Any materials it
// reads still load, but with empty index runs.
TEST_F(XmlMeshLoaderTest, MissingListsGiveAnEmptyMesh) {
    struct Case {
        const char* what;
        std::string text;
        int materials;
    };
    const std::string materials = "<materials count=\"1\">" + material(0, 0, 2) + "</materials>";
    const Case cases[] = {
        {"no lists at all", "<mesh/>", 0},
        {"no vertices", "<mesh>" + materials + squareTriangles + "</mesh>", 1},
        {"no triangles", "<mesh>" + materials + squareVertices + "</mesh>", 1},
        {"lists without counts",
         "<mesh><materials/><vertices>" + vertice(0, 1, 1, 1) + "</vertices><triangles>" +
             triangle(0, 0, 0, 0) + "</triangles></mesh>",
         0},
    };
    for (const Case& c : cases) {
        Mesh* mesh = load(c.text);
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->materialCount(), c.materials) << c.what;
        EXPECT_EQ(mesh->vertexBuffer, nullptr) << c.what;
        EXPECT_EQ(mesh->indexBuffer, nullptr) << c.what;
        EXPECT_EQ(mesh->size.x, 0) << c.what;
        // These materials asked for two triangles, yet without loaded geometry their index counts
        // stay 0.
        for (const Material* m : mesh->materials) EXPECT_EQ(m->indexCount, 0) << c.what;
        delete mesh;
    }
    // With no materials list the geometry still loads.
    Mesh* mesh = load("<mesh>" + squareVertices + squareTriangles + "</mesh>");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->materialCount(), 0);
    EXPECT_NE(mesh->vertexBuffer, nullptr);
    // The unit square gives a width of 1.
    EXPECT_FLOAT_EQ(mesh->size.x, 1);
    delete mesh;
}

}  // namespace
