// CMSH loading without a window: files made by the CMSH writer, read back
// through a headless engine whose buffers live in system memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/CmshMeshLoader.h"
#include "geometry/Mesh.h"
#include "resources/FileData.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TinyBmp.h"
#include "tools/meshes/CmshWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Four vertices, six triangles, three materials: the first textured, the
// second covering triangles 2 to 5, the third an empty run at the end.
CmshWriter sampleWriter() {
    // Each run is later checked as three indices per triangle, so material 1, starting at triangle
    // 2 with four triangles, must become indices 6 to 17. The last material starts at 6, one past
    // the last triangle, with a count of zero, and the loader has to accept that.
    CmshWriter w;
    w.addMaterial(0, 2, 0, 4, "tex.bmp");
    w.addMaterial(2, 4, 1, 3);
    w.addMaterial(6, 0, 0, 0);
    // The positions fix the expected bounds: x runs from -1 to 3, y from -4 to 2 and z from -2 to
    // 1. Colours and texture coordinates, including -2 and 3.5 outside the unit range, are
    // compared exactly, and every byte of the first colour differs, so a swapped byte order would
    // show.
    w.addVertex(-1, 2, 0.5f, 0, 0, 1, 0x78563412u, 0.25f, 0.75f);
    w.addVertex(3, -4, 1, 0, 1, 0, 0xFF0000FFu, 1, 0);
    w.addVertex(0, 0, -2, 1, 0, 0, 0x00000000u, -2, 3.5f);
    w.addVertex(1, 1, 1, 0.6f, 0.8f, 0, 0xFFFFFFFFu, 0.5f, 0.5f);
    // Every index stays below the four vertices, so this file is valid; the malformed cases below
    // each patch one value of it.
    w.addTriangle(0, 1, 2);
    w.addTriangle(1, 3, 2);
    w.addTriangle(2, 3, 0);
    w.addTriangle(3, 1, 0);
    w.addTriangle(0, 2, 3);
    w.addTriangle(3, 2, 1);
    return w;
}

class CmshLoaderTest : public ::testing::Test {
protected:
    // Both files are served from memory for the whole test: tex.bmp is the sample's texture and
    // abcd is the name left by a texture name cut short.
    CmshLoaderTest() {
        files.add("tex.bmp", tinyBmp(0x20, 0x40, 0x80));
        files.add("abcd", tinyBmp(1, 2, 3));
    }

    // The file name is fixed, so only the bytes decide the result; systemMemory is handed to the
    // loader as given.
    Mesh* load(const Bytes& bytes, bool systemMemory = false) {
        FileData file("mesh.cmsh", bytes.data(), uint32_t(bytes.size()));
        return CmshMeshLoader().load(&file, systemMemory);
    }

    // Loads bytes the loader must refuse; checks nothing was left behind.
    void expectRejected(const Bytes& bytes, const std::string& what) {
        // Counts are taken before the load because earlier loads in the same test may still hold
        // objects; a rejection must leave every count where it was.
        const size_t vertexBuffers = engine.liveVertexBuffers();
        const size_t indexBuffers = engine.liveIndexBuffers();
        const size_t textures = engine.liveTextures();
        const int reads = files.reads;
        Mesh* mesh = load(bytes);
        EXPECT_EQ(mesh, nullptr) << what;
        // Deleting a null mesh does nothing; if the loader wrongly returned one, this keeps later
        // cases from leaking it.
        delete mesh;
        EXPECT_EQ(engine.liveVertexBuffers(), vertexBuffers) << what;
        EXPECT_EQ(engine.liveIndexBuffers(), indexBuffers) << what;
        EXPECT_EQ(engine.liveTextures(), textures) << what;
        // MemoryFileSystem counts only names it found, so any texture read during a rejected load
        // raises this number.
        EXPECT_EQ(files.reads, reads) << what << ": a texture was read";
    }

    void expectSameAsWriter(Mesh* mesh, const CmshWriter& w) {
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->materialCount(), int(w.materials().size()));
        for (int i = 0; i < mesh->materialCount(); ++i) {
            const Material* m = mesh->materialAt(i);
            const CmshWriter::MaterialRecord& r = w.materials()[size_t(i)];
            // Triangle ranges become index ranges by multiplying by three, while vertex ranges are
            // kept as they are.
            EXPECT_EQ(m->firstIndex, 3 * r.firstTriangle) << i;
            EXPECT_EQ(m->indexCount, 3 * r.triangleCount) << i;
            EXPECT_EQ(m->firstVertex, r.firstVertex) << i;
            EXPECT_EQ(m->vertexCount, r.vertexCount) << i;
            EXPECT_EQ(m->textureNames[0], r.textureName) << i;
            // A texture exists exactly when the record named one; the files given to this helper
            // only name textures present in the file system.
            EXPECT_EQ(m->textures[0] != nullptr, !r.textureName.empty()) << i;
            // The file fills stage 0 only: stage 1 must stay without name or texture, and every
            // material gets the same stage-0 texture and blend values whether or not it has a
            // texture.
            EXPECT_EQ(m->textureNames[1], "");
            EXPECT_EQ(m->textures[1], nullptr);
            EXPECT_EQ(m->textureState[0], 33);
            EXPECT_EQ(m->blendState[0], 25);
        }

        ASSERT_NE(mesh->vertexBuffer, nullptr);
        ASSERT_EQ(mesh->vertexBuffer->getCount(), int(w.vertices().size()));
        const Vertex* v = mesh->vertexBuffer->vertices();
        for (size_t i = 0; i < w.vertices().size(); ++i) {
            const CmshWriter::VertexRecord& r = w.vertices()[i];
            // The file carries one texture coordinate pair, so the second pair must be zero. The
            // comparison is exact, so values must arrive with no arithmetic applied.
            const float expected[] = {r.x, r.y, r.z, r.nx, r.ny, r.nz, r.u, r.v, 0, 0};
            const float actual[] = {v[i].x,  v[i].y,  v[i].z,  v[i].nx, v[i].ny,
                                    v[i].nz, v[i].u0, v[i].v0, v[i].u1, v[i].v1};
            // The message names vertex and field, e.g. 2/6 for the u of vertex 2.
            for (size_t k = 0; k < 10; ++k) EXPECT_EQ(actual[k], expected[k]) << i << "/" << k;
            EXPECT_EQ(v[i].colour, r.colour) << i;
        }

        ASSERT_NE(mesh->indexBuffer, nullptr);
        // Three indices per triangle: the sample's six triangles give 18, each compared as
        // uint32_t.
        ASSERT_EQ(mesh->indexBuffer->getCount(), int(w.indices().size()));
        for (size_t i = 0; i < w.indices().size(); ++i)
            EXPECT_EQ(mesh->indexBuffer->indices()[i], uint32_t(w.indices()[i])) << i;
    }

    TestEngine engine;
    MemoryFileSystem files;
};

// The sample must load with every field intact, and then the values the loader derives itself are
// checked.
TEST_F(CmshLoaderTest, RoundTripThroughTheWriter) {
    const CmshWriter w = sampleWriter();
    Mesh* mesh = load(w.bytes());
    expectSameAsWriter(mesh, w);

    // Triangle 2 onwards, four triangles: indices 6 to 17.
    EXPECT_EQ(mesh->materialAt(1)->firstIndex, 6);
    EXPECT_EQ(mesh->materialAt(1)->indexCount, 12);

    // The texture came from the current file system with the file's pixels.
    Texture* texture = mesh->materialAt(0)->textures[0];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 2);
    // tinyBmp(0x20, 0x40, 0x80) makes a 2 x 2 image, so the width is 2 and the first texel reads
    // back as opaque 0xFF204080, with red in the byte above green and blue.
    EXPECT_EQ(texture->lock()[0], 0xFF204080u);

    // Bounds are the per-axis minimum and maximum over all vertices: the x values -1, 3, 0 and 1
    // give -1 and 3.
    EXPECT_EQ(mesh->boundsMin.x, -1);
    EXPECT_EQ(mesh->boundsMin.y, -4);
    EXPECT_EQ(mesh->boundsMin.z, -2);
    EXPECT_EQ(mesh->boundsMax.x, 3);
    EXPECT_EQ(mesh->boundsMax.y, 2);
    EXPECT_EQ(mesh->boundsMax.z, 1);
    // Size is max minus min on each axis: 3 - (-1) = 4, 2 - (-4) = 6 and 1 - (-2) = 3.
    EXPECT_EQ(mesh->size.x, 4);
    EXPECT_EQ(mesh->size.y, 6);
    EXPECT_EQ(mesh->size.z, 3);
    delete mesh;
}

// Records may be longer than the fields they hold; the loader must step over each record's extra
// bytes and still read the same mesh.
TEST_F(CmshLoaderTest, RecordsLargerThanTheirFields) {
    struct Sizes {
        uint16_t material, vertex, triangle;
    };
    for (Sizes s :
         {Sizes{24, 36, 12}, Sizes{300, 48, 20}, Sizes{1024, 37, 13}, Sizes{65535, 999, 16}}) {
        CmshWriter w = sampleWriter();
        w.setMaterialRecordSize(s.material);
        w.setVertexRecordSize(s.vertex);
        w.setTriangleRecordSize(s.triangle);
        // Labels any failure inside the loop with the three sizes being tried.
        SCOPED_TRACE(std::to_string(s.material) + "/" + std::to_string(s.vertex) + "/" +
                     std::to_string(s.triangle));
        Mesh* mesh = load(w.bytes());
        expectSameAsWriter(mesh, w);
        delete mesh;
    }
}

TEST_F(CmshLoaderTest, BytesZeroToFiveAndTrailingBytesDoNotMatter) {
    Bytes bytes = sampleWriter().bytes();
    // Six distinct values overwrite bytes 0 to 5, and one byte is appended. The loader checks
    // neither, while a file one byte short is rejected in a later test.
    for (int i = 0; i < 6; ++i) bytes[size_t(i)] = uint8_t(0xA5 + i);
    bytes.push_back(0xEE);
    Mesh* mesh = load(bytes);
    expectSameAsWriter(mesh, sampleWriter());
    delete mesh;
}

TEST_F(CmshLoaderTest, OnlyVersionOneZeroIsRead) {
    struct Version {
        uint16_t major, minor;
    };
    for (Version v :
         {Version{1, 1}, Version{2, 0}, Version{0, 0}, Version{0, 1}, Version{65535, 0}}) {
        CmshWriter w = sampleWriter();
        // Each pair differs from 1.0 in one or both parts, and each must be refused with nothing
        // created.
        w.setVersion(v.major, v.minor);
        expectRejected(w.bytes(),
                       "version " + std::to_string(v.major) + "." + std::to_string(v.minor));
    }
}

TEST_F(CmshLoaderTest, MalformedFilesAreRejectedBeforeAnythingIsCreated) {
    struct Case {
        const char* what;
        std::function<void(CmshWriter&)> setUp;
        std::function<void(Bytes&)> patch;
    };
    auto none = [](CmshWriter&) {};
    auto keep = [](Bytes&) {};
    // Makes a patch that writes a 32-bit value at a byte offset of the written file, used for
    // header counts and for single fields inside records.
    auto patchAt = [](size_t offset, int32_t value) {
        return [=](Bytes& b) { CmshWriter::patchInt32(b, offset, value); };
    };
    // Offsets inside the sample file (automatic material size 24).
    const size_t materials = 28;
    // 28 + 3 * 24 + 4 * 36 = 244 is the first triangle record. Triangle 5's third index is at + 12
    // * 5 + 8, and setting it to 4 makes it equal to the vertex count.
    const size_t triangles = materials + 3 * 24 + 4 * 36;
    // Offsets 16, 20 and 24 hold the material, vertex and triangle counts (3, 4 and 6 in the
    // sample), so 4, 5 and 7 each claim one record more than the file holds. The 16-bit record
    // sizes sit at 6, 8 and 10. Vertex 35 and triangle 11 are one byte below the writer's own
    // sizes, and material 16 falls short of the 20 accepted in a later test.
    const Case cases[] = {
        {"empty file", none, [](Bytes& b) { b.clear(); }},
        {"27 bytes", none, [](Bytes& b) { b.resize(27); }},
        {"last byte missing", none, [](Bytes& b) { b.pop_back(); }},
        {"material record of 16 bytes", [](CmshWriter& w) { w.setMaterialRecordSize(16); }, keep},
        {"material record of 4 bytes", [](CmshWriter& w) { w.setMaterialRecordSize(4); }, keep},
        {"vertex record of 35 bytes", [](CmshWriter& w) { w.setVertexRecordSize(35); }, keep},
        {"vertex record of 0 bytes", [](CmshWriter& w) { w.setVertexRecordSize(0); }, keep},
        {"triangle record of 11 bytes", [](CmshWriter& w) { w.setTriangleRecordSize(11); }, keep},
        {"negative material count", none, patchAt(16, -1)},
        {"negative vertex count", none, patchAt(20, -4)},
        {"negative triangle count", none, patchAt(24, INT32_MIN)},
        {"one material too many", none, patchAt(16, 4)},
        {"one vertex too many", none, patchAt(20, 5)},
        {"one triangle too many", none, patchAt(24, 7)},
        {"huge counts", none,
         [](Bytes& b) {
             // Every count at INT32_MAX: count times record size overflows 32 bits, and the file
             // is far too short for any of them.
             for (size_t at : {16, 20, 24}) CmshWriter::patchInt32(b, at, INT32_MAX);
         }},
        {"huge record sizes", none,
         [](Bytes& b) {
             // Both bytes of each 16-bit record size become 0xFF, giving 65535 each, which the
             // short file cannot hold.
             for (size_t at : {6, 8, 10}) b[at] = b[at + 1] = 0xFF;
         }},
        {"index equal to the vertex count", none, patchAt(triangles + 12 * 5 + 8, 4)},
        {"negative index", none, patchAt(triangles, -1)},
        {"run past the last triangle", none, patchAt(materials + 24 + 4, 5)},
        {"run starting past the end", none, patchAt(materials + 48, 7)},
        {"negative first triangle", none, patchAt(materials, -1)},
        {"negative triangle count in a run", none, patchAt(materials + 4, -2)},
        {"run whose end overflows 32 bits", none,
         [](Bytes& b) {
             // Material 1's first triangle and count both become INT32_MAX; their sum wraps a
             // 32-bit int, so the range check cannot rely on it.
             CmshWriter::patchInt32(b, materials + 24, INT32_MAX);
             CmshWriter::patchInt32(b, materials + 28, INT32_MAX);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh sample, so patches never add up.
        CmshWriter w = sampleWriter();
        // setUp changes the writer before any bytes exist, and patch changes the bytes afterwards.
        c.setUp(w);
        Bytes bytes = w.bytes();
        c.patch(bytes);
        expectRejected(bytes, c.what);
    }
    // The same file unpatched loads, so each case fails for its own reason.
    Mesh* mesh = load(sampleWriter().bytes());
    EXPECT_NE(mesh, nullptr);
    delete mesh;
}

// The name must stop at the record's end rather than run into the next bytes. "abcd" is a file the
// fixture added, so its texture must load.
TEST_F(CmshLoaderTest, NameWithoutZeroEndsAtTheRecordsEnd) {
    CmshWriter w;
    w.addMaterial(0, 1, 0, 3, "abcdefgh");
    w.setMaterialRecordSize(20);  // room for "abcd" only, no zero
    w.addVertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    w.addTriangle(0, 0, 0);
    Mesh* mesh = load(w.bytes());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->materialAt(0)->textureNames[0], "abcd");
    EXPECT_NE(mesh->materialAt(0)->textures[0], nullptr);
    delete mesh;
}

TEST_F(CmshLoaderTest, MissingTextureLeavesTheStageEmpty) {
    CmshWriter other;
    other.addMaterial(0, 1, 0, 1, "nowhere.png");
    other.addVertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    other.addTriangle(0, 0, 0);
    // Captured only to keep the run quiet; the exact wording is checked in the many-materials
    // test. The mesh still loads and keeps the name.
    testing::internal::CaptureStderr();
    Mesh* mesh = load(other.bytes());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->materialAt(0)->textures[0], nullptr);
    EXPECT_EQ(mesh->materialAt(0)->textureNames[0], "nowhere.png");
    delete mesh;
}

TEST_F(CmshLoaderTest, WithoutVerticesOrTrianglesTheMeshIsEmpty) {
    struct Case {
        const char* what;
        int vertices;
        int triangles;
    };
    for (Case c :
         {Case{"nothing", 0, 0}, Case{"vertices only", 3, 0}, Case{"triangles only", 0, 2}}) {
        CmshWriter w;
        // The material's range claims the given counts even when they describe nothing drawable.
        w.addMaterial(0, c.triangles, 0, c.vertices, "tex.bmp");
        for (int i = 0; i < c.vertices; ++i) w.addVertex(float(i + 5), 1, 1, 0, 0, 1, 0, 0, 0);
        // Triangles only: their indices name vertices that do not exist and
        // must not be read.
        for (int i = 0; i < c.triangles; ++i) w.addTriangle(7, 8, 9);
        // When either count is zero no buffer is created, even with three vertices present.
        const size_t vertexBuffers = engine.liveVertexBuffers();
        Mesh* mesh = load(w.bytes());
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->vertexBuffer, nullptr) << c.what;
        EXPECT_EQ(mesh->indexBuffer, nullptr) << c.what;
        EXPECT_EQ(engine.liveVertexBuffers(), vertexBuffers) << c.what;
        // Bounds and size stay zero when nothing is measured; three of the nine values are
        // sampled.
        for (float f : {mesh->boundsMin.x, mesh->boundsMax.y, mesh->size.z}) EXPECT_EQ(f, 0);
        ASSERT_EQ(mesh->materialCount(), 1);
        // Even the triangles-only case, whose run says two triangles, ends with no indices, while
        // its texture is still loaded.
        EXPECT_EQ(mesh->materialAt(0)->indexCount, 0) << c.what;
        EXPECT_NE(mesh->materialAt(0)->textures[0], nullptr) << c.what;
        // Draw must cope with a mesh that has neither buffer.
        mesh->draw();  // no buffers, no draw
        delete mesh;
    }
}

// With one vertex, min and max are both (3, -4, 5), so every size component is 0.
TEST_F(CmshLoaderTest, OneVertexHasZeroSize) {
    CmshWriter w;
    w.addMaterial(0, 1, 0, 1);
    w.addVertex(3, -4, 5, 0, 0, 1, 0, 0, 0);
    w.addTriangle(0, 0, 0);
    Mesh* mesh = load(w.bytes());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->boundsMin.x, 3);
    EXPECT_EQ(mesh->boundsMax.y, -4);
    EXPECT_EQ(mesh->boundsMax.z, 5);
    EXPECT_EQ(mesh->size.x, 0);
    EXPECT_EQ(mesh->size.y, 0);
    EXPECT_EQ(mesh->size.z, 0);
    delete mesh;
}

TEST_F(CmshLoaderTest, ManyMaterialsNamingOneTextureLoadItOnce) {
    // Thousands of materials over one triangle, all naming the same file, and
    // one naming a file that is not there: each file is read once and the
    // missing one is reported once.
    CmshWriter w;
    // All 5000 materials must share one texture: one read and one more live texture.
    for (int i = 0; i < 5000; ++i) w.addMaterial(0, 1, 0, 3, "tex.bmp");
    w.addMaterial(0, 1, 0, 3, "gone.bmp");
    w.addMaterial(0, 1, 0, 3, "gone.bmp");
    w.addVertex(0, 0, 0, 0, 0, 1, 0, 0, 0);
    w.addVertex(1, 0, 0, 0, 0, 1, 0, 0, 0);
    w.addVertex(0, 1, 0, 0, 0, 1, 0, 0, 0);
    w.addTriangle(0, 1, 2);
    const size_t textures = engine.liveTextures();
    testing::internal::CaptureStderr();
    Mesh* mesh = load(w.bytes());
    // The two materials naming gone.bmp give a single line, so failed names are remembered too.
    EXPECT_EQ("image: cannot read \"gone.bmp\"\n", testing::internal::GetCapturedStderr());
    ASSERT_NE(mesh, nullptr);
    // Only found names count, so the gone.bmp lookups add nothing and tex.bmp makes the single
    // read.
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(engine.liveTextures(), textures + 1);
    ASSERT_EQ(mesh->materials.size(), 5002u);
    EXPECT_NE(mesh->materials[0]->textures[0], nullptr);
    // Material 4999 holds the very pointer that material 0 holds.
    EXPECT_EQ(mesh->materials[4999]->textures[0], mesh->materials[0]->textures[0]);
    EXPECT_EQ(mesh->materials[5001]->textures[0], nullptr);
    delete mesh->materials[0]->textures[0];
    delete mesh->vertexBuffer;
    delete mesh->indexBuffer;
    delete mesh;
}

}  // namespace
