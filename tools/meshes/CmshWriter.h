// Writes CMSH mesh files: a 28-byte header, then material, vertex and triangle
// records. Record sizes and the version are the caller's to choose, so tests
// can produce files with padded records or a version the reader must refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CmshWriter {
public:
    struct MaterialRecord {
        int32_t firstTriangle;
        int32_t triangleCount;
        int32_t firstVertex;
        int32_t vertexCount;
        std::string textureName;  // empty: no texture
    };

    struct VertexRecord {
        float x, y, z;
        float nx, ny, nz;
        uint32_t colour;  // written little-endian, unchanged
        float u, v;
    };

    static constexpr size_t headerSize = 28;
    static constexpr size_t materialFieldsSize = 16;  // before the name
    static constexpr size_t vertexFieldsSize = 36;
    static constexpr size_t triangleFieldsSize = 12;

    // The colour word whose four bytes, in file order, are r, g, b, a.
    static uint32_t colourWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    void addMaterial(int32_t firstTriangle, int32_t triangleCount, int32_t firstVertex,
                     int32_t vertexCount, const std::string& textureName = std::string());
    void addVertex(const VertexRecord& vertex);
    void addVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                   float u, float v);
    void addTriangle(int32_t a, int32_t b, int32_t c);

    // 0 selects the automatic size: 16 bytes plus the longest name and its
    // zero, rounded up to a multiple of 4. A size too small for a name cuts
    // the name (without its zero) at the record's end.
    void setMaterialRecordSize(uint16_t size) { materialRecordBytes = size; }
    // Sizes below the fields' bytes cut the fields; the header still states
    // the given size, which lets tests write records the reader must refuse.
    void setVertexRecordSize(uint16_t size) { vertexRecordBytes = size; }
    void setTriangleRecordSize(uint16_t size) { triangleRecordBytes = size; }
    void setVersion(uint16_t major, uint16_t minor);

    uint16_t materialRecordSize() const;
    uint16_t vertexRecordSize() const { return vertexRecordBytes; }
    uint16_t triangleRecordSize() const { return triangleRecordBytes; }

    const std::vector<MaterialRecord>& materials() const { return materialRecords; }
    const std::vector<VertexRecord>& vertices() const { return vertexRecords; }
    const std::vector<int32_t>& indices() const { return triangleIndices; }

    std::vector<uint8_t> bytes() const;

    // Overwrites a little-endian int32 in already written bytes, e.g. a count
    // at offset 16, 20 or 24, to make a file that lies about its contents.
    static void patchInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);

private:
    std::vector<MaterialRecord> materialRecords;
    std::vector<VertexRecord> vertexRecords;
    std::vector<int32_t> triangleIndices;
    uint16_t materialRecordBytes = 0;
    uint16_t vertexRecordBytes = vertexFieldsSize;
    uint16_t triangleRecordBytes = triangleFieldsSize;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
};
