// What the mesh fuzz targets share: a headless engine whose buffers and
// textures need no GL, a file system that answers every texture name with a
// tiny image (so texture loading runs and the disk is never read), and the
// checks a loaded mesh must pass.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/IndexBuffer.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "geometry/MeshLoader.h"
#include "resources/FileData.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TinyBmp.h"

inline TestEngine& fuzzEngine() {
    // Made once and kept for the whole run; every input's objects are released.
    static TestEngine* engine = [] {
        auto* files = new MemoryFileSystem;
        files->setFallback("", tinyBmp(200, 100, 50));
        auto* made = new TestEngine;
        made->recording = false;  // a loader draws nothing; keep the run's memory flat
        return made;
    }();
    return *engine;
}

// Loads the bytes, checks that every material's run lies inside the index
// buffer and every index names a vertex, then releases everything.
inline void fuzzMeshLoader(MeshLoader& loader, const char* name, const uint8_t* data, size_t size) {
    TestEngine& engine = fuzzEngine();
    FileData file(name, data, static_cast<uint32_t>(size));
    Mesh* mesh = loader.load(&file, false);
    if (mesh) {
        const int indexCount = mesh->indexBuffer ? mesh->indexBuffer->getCount() : 0;
        const int vertexCount = mesh->vertexBuffer ? mesh->vertexBuffer->getCount() : 0;
        if ((mesh->indexBuffer == nullptr) != (mesh->vertexBuffer == nullptr)) std::abort();
        for (const Material* m : mesh->materials) {
            if (m->firstIndex < 0 || m->indexCount < 0 ||
                int64_t(m->firstIndex) + m->indexCount > indexCount)
                std::abort();
        }
        const uint32_t* indices =
            mesh->indexBuffer ? static_cast<const uint32_t*>(mesh->indexBuffer->lock()) : nullptr;
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= uint32_t(vertexCount)) std::abort();
        delete mesh;
    } else if (engine.liveVertexBuffers() || engine.liveIndexBuffers() || engine.liveTextures()) {
        std::abort();  // a rejected file left something behind
    }
    engine.releaseAll();
}
