// CMSH reader. The file is checked whole before anything is created: record
// sizes against the fields read, counts times record sizes against the bytes
// present (in 64 bits), indices against the vertex count and material runs
// against the index buffer. A file that passes cannot make the loader or a
// later draw read outside its buffers.
#include "geometry/CmshMeshLoader.h"

#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "resources/FileData.h"

namespace {

constexpr uint32_t headerSize = 28;
constexpr uint32_t materialFieldsSize = 16;  // four int32 before the name
constexpr uint32_t vertexFieldsSize = 36;
constexpr uint32_t triangleFieldsSize = 12;

uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }

float readF32(const uint8_t* p) {
    const uint32_t bits = readU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Header {
    uint16_t materialRecordSize;
    uint16_t vertexRecordSize;
    uint16_t triangleRecordSize;
    uint16_t versionMajor;
    uint16_t versionMinor;
    int32_t materialCount;
    int32_t vertexCount;
    int32_t triangleCount;
};

Header readHeader(const uint8_t* p) {
    // Bytes 0 to 5 carry a tag and a header size that the extension makes
    // redundant; they are not read.
    return {readU16(p + 6),  readU16(p + 8),  readU16(p + 10), readU16(p + 12),
            readU16(p + 14), readI32(p + 16), readI32(p + 20), readI32(p + 24)};
}

// True when the records the header announces exist in full and each is large
// enough for the fields read from it. A material needs one byte past its
// integers for at least the name's terminating zero.
bool headerFits(const Header& h, uint32_t fileSize) {
    if (h.materialCount < 0 || h.vertexCount < 0 || h.triangleCount < 0) return false;
    if (h.materialCount > 0 && h.materialRecordSize < materialFieldsSize + 1) return false;
    if (h.vertexCount > 0 && h.vertexRecordSize < vertexFieldsSize) return false;
    if (h.triangleCount > 0 && h.triangleRecordSize < triangleFieldsSize) return false;
    const uint64_t needed = uint64_t(headerSize) +
                            uint64_t(h.materialCount) * h.materialRecordSize +
                            uint64_t(h.vertexCount) * h.vertexRecordSize +
                            uint64_t(h.triangleCount) * h.triangleRecordSize;
    return needed <= fileSize;
}

}  // namespace

Mesh* CmshMeshLoader::load(const FileData* file, bool systemMemory) {
    if (!file || file->size() < headerSize) return nullptr;
    const Header h = readHeader(file->data());
    if (h.versionMajor != 1 || h.versionMinor != 0) return nullptr;
    if (!headerFits(h, file->size())) return nullptr;

    const uint8_t* materialRecords = file->data() + headerSize;
    const uint8_t* vertexRecords = materialRecords + size_t(h.materialCount) * h.materialRecordSize;
    const uint8_t* triangleRecords = vertexRecords + size_t(h.vertexCount) * h.vertexRecordSize;

    // Without vertices or without triangles there is nothing to draw: the mesh
    // keeps its materials but gets no buffers, and no triangle is read.
    const bool hasGeometry = h.vertexCount > 0 && h.triangleCount > 0;
    if (hasGeometry) {
        for (int32_t i = 0; i < h.triangleCount; ++i) {
            const uint8_t* record = triangleRecords + size_t(i) * h.triangleRecordSize;
            for (int k = 0; k < 3; ++k) {
                const int32_t index = readI32(record + 4 * k);
                if (index < 0 || index >= h.vertexCount) return nullptr;
            }
        }
        for (int32_t i = 0; i < h.materialCount; ++i) {
            const uint8_t* record = materialRecords + size_t(i) * h.materialRecordSize;
            if (!rangeFits(readI32(record), readI32(record + 4), h.triangleCount)) return nullptr;
        }
    }

    Mesh* mesh = new Mesh;
    LoadedTextures loaded;
    for (int32_t i = 0; i < h.materialCount; ++i) {
        const uint8_t* record = materialRecords + size_t(i) * h.materialRecordSize;
        Material* material = mesh->addMaterial();
        // An empty mesh has no index buffer, so its materials' runs are empty.
        const int firstIndex = hasGeometry ? 3 * readI32(record) : 0;
        const int indexCount = hasGeometry ? 3 * readI32(record + 4) : 0;
        material->setRange(firstIndex, indexCount, readI32(record + 8), readI32(record + 12));
        material->setStageState(0, RenderState::texturing, RenderState::texturingRepeat);

        // A name without its zero inside the record ends at the record's end.
        const char* name = reinterpret_cast<const char*>(record + materialFieldsSize);
        const size_t room = h.materialRecordSize - materialFieldsSize;
        const std::string textureName(name, strnlen(name, room));
        if (!textureName.empty())
            material->setStageTexture(0, loadMaterialTexture(textureName, loaded), textureName);
    }
    if (!hasGeometry) return mesh;

    Engine* engine = currentEngine();
    VertexBuffer* vertices =
        engine ? engine->createVertexBuffer(systemMemory, h.vertexCount) : nullptr;
    if (!vertices) {
        discard(mesh);
        return nullptr;
    }
    Vertex* v = static_cast<Vertex*>(vertices->lock());
    for (int32_t i = 0; i < h.vertexCount; ++i) {
        const uint8_t* record = vertexRecords + size_t(i) * h.vertexRecordSize;
        v[i].x = readF32(record);
        v[i].y = readF32(record + 4);
        v[i].z = readF32(record + 8);
        v[i].nx = readF32(record + 12);
        v[i].ny = readF32(record + 16);
        v[i].nz = readF32(record + 20);
        v[i].colour = readU32(record + 24);
        v[i].u0 = readF32(record + 28);
        v[i].v0 = readF32(record + 32);
        v[i].u1 = 0;  // the format has one coordinate set
        v[i].v1 = 0;
    }
    vertices->unlock();
    mesh->attachVertexBuffer(vertices);

    IndexBuffer* indices = engine->createIndexBuffer(systemMemory, 3 * h.triangleCount);
    if (!indices) {
        discard(mesh);
        return nullptr;
    }
    uint32_t* index = static_cast<uint32_t*>(indices->lock());
    for (int32_t i = 0; i < h.triangleCount; ++i) {
        const uint8_t* record = triangleRecords + size_t(i) * h.triangleRecordSize;
        for (int k = 0; k < 3; ++k) index[3 * i + k] = readU32(record + 4 * k);
    }
    indices->unlock();
    mesh->attachIndexBuffer(indices);
    return mesh;
}
