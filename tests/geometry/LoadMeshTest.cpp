// loadMesh: the loader chosen by extension, the usage flag it hands on, and
// the one line it writes for a file it cannot use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/Mesh.h"
#include "resources/FileData.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TinyBmp.h"
#include "tools/meshes/CmshWriter.h"

namespace {

// One textured triangle in CMSH form, the binary bytes used by the cases.
std::vector<uint8_t> cmshTriangle() {
    CmshWriter w;
    w.addMaterial(0, 1, 0, 3, "tex.bmp");
    w.addVertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    w.addVertex(1, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    w.addVertex(0, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    w.addTriangle(0, 1, 2);
    return w.bytes();
}

// The same triangle and texture in the XML form read for .msh names.
std::vector<uint8_t> xmlTriangle() {
    const std::string text =
        "<mesh><materials count=\"1\"><material index=\"0\"><triangle start=\"0\" count=\"1\"/>"
        "<texture filename=\"tex.bmp\"/></material></materials><vertices count=\"3\"/><triangles "
        "count=\"1\">"
        "<triangle index=\"0\"><vertices vert1=\"0\" vert2=\"1\" vert3=\"2\"/></triangle>"
        "</triangles></mesh>";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Remembers the usage flag of every buffer creation.
struct FlagEngine : TestEngine {
    std::vector<bool> flags;
    // Each override records the flag and then creates the buffer as usual, so loading still
    // succeeds.
    VertexBuffer* createVertexBuffer(bool systemMemory, int count) override {
        flags.push_back(systemMemory);
        return TestEngine::createVertexBuffer(systemMemory, count);
    }
    IndexBuffer* createIndexBuffer(bool systemMemory, int count) override {
        flags.push_back(systemMemory);
        return TestEngine::createIndexBuffer(systemMemory, count);
    }
};

// Extensions match without regard to case, and bytes of the other format under a name make the
// load fail.
TEST(LoadMeshTest, ExtensionChoosesTheLoaderInAnyCase) {
    FlagEngine engine;
    MemoryFileSystem files;
    files.add("tex.bmp", tinyBmp(1, 2, 3));
    struct Case {
        const char* name;
        bool binary;  // the bytes stored under that name
        bool loads;
    };
    const Case cases[] = {
        {"a.cmsh", true, true},
        {"b.CMSH", true, true},
        {"c.CmSh", true, true},
        {"d.msh", false, true},
        {"e.MSH", false, true},
        {"f.mSh", false, true},
        // The wrong loader for the bytes rejects them.
        {"g.msh", true, false},
        {"h.cmsh", false, false},
        // The extension starts after the first dot.
        {"i.x.cmsh", true, false},
        {"dir/j.cmsh", true, true},
    };
    for (const Case& c : cases) {
        // Every name is new, so earlier files stay stored; only the name looked up matters.
        files.add(c.name, c.binary ? cmshTriangle() : xmlTriangle());
        engine.flags.clear();
        testing::internal::CaptureStderr();
        Mesh* mesh = loadMesh(c.name);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mesh != nullptr, c.loads) << c.name;
        if (mesh) {
            EXPECT_EQ(mesh->materialCount(), 1) << c.name;
            // One vertex and one index buffer, both asked for with systemMemory false.
            EXPECT_EQ(engine.flags, (std::vector<bool>{false, false})) << c.name;
            // A successful load writes nothing to stderr.
            EXPECT_EQ(err, "") << c.name;
        }
        delete mesh;
    }
}

// An engine that cannot make the second buffer a mesh needs.
struct NoIndexBufferEngine : TestEngine {
    // The vertex buffer is still made, so the loader has to release it once the index buffer
    // fails.
    IndexBuffer* createIndexBuffer(bool, int) override { return nullptr; }
};

TEST(LoadMeshTest, BufferTheEngineCannotMakeLeavesNothingBehind) {
    NoIndexBufferEngine engine;
    MemoryFileSystem files;
    files.add("tex.bmp", tinyBmp(1, 2, 3));
    files.add("a.cmsh", cmshTriangle());
    files.add("a.msh", xmlTriangle());
    for (const char* name : {"a.cmsh", "a.msh"}) {
        testing::internal::CaptureStderr();
        Mesh* mesh = loadMesh(name);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mesh, nullptr) << name;
        // reads is never reset: a.cmsh reads the mesh and its texture for 2, and a.msh adds two
        // more for 4. The texture is read before the failure, and the check below shows it is
        // released.
        EXPECT_EQ(files.reads, name[2] == 'c' ? 2 : 4) << name << ": texture not loaded";
        EXPECT_EQ(engine.liveVertexBuffers(), 0u) << name;
        EXPECT_EQ(engine.liveTextures(), 0u) << name;
    }
}

TEST(LoadMeshTest, UnusableFilesGiveNullAndOneLine) {
    TestEngine engine;
    MemoryFileSystem files;
    files.add("model.obj", cmshTriangle());
    files.add("noext", cmshTriangle());
    std::vector<uint8_t> old = cmshTriangle();
    // The file still looks like CMSH by name, so it reaches the loader and is refused there rather
    // than by the extension check.
    old[14] = 1;  // version 1.1
    files.add("old.cmsh", old);
    struct Case {
        const char* name;
        const char* line;
    };
    // Each failure stage has its own wording: a missing file, an unknown extension, a loader
    // refusal.
    const Case cases[] = {
        {"missing.cmsh", "mesh: cannot read \"missing.cmsh\"\n"},
        {"model.obj", "mesh: unknown format \"model.obj\"\n"},
        {"noext", "mesh: unknown format \"noext\"\n"},
        {"old.cmsh", "mesh: cannot load \"old.cmsh\"\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Mesh* mesh = loadMesh(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(mesh, nullptr) << c.name;
        // No vertex buffer outlives any of the failures.
        EXPECT_EQ(engine.liveVertexBuffers(), 0u) << c.name;
    }
}

}  // namespace
