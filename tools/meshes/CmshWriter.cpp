// CMSH file writer; see CmshWriter.h for the layout it produces.
#include "tools/meshes/CmshWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends the little-endian bytes of a value, cut to `limit` bytes so a
// record smaller than its fields still comes out at the stated size.
class RecordBuilder {
public:
    // Starts zero-filled at its fixed size, so unwritten fields and padding come out as zeros.
    explicit RecordBuilder(size_t size) : recordBytes(size, 0) {}

    // Copies only the part that fits, but always advances by the full count. With a size of 8,
    // three putU32 calls write the first two values, and the third writes nothing.
    void put(const void* bytes, size_t count) {
        if (writePosition < recordBytes.size()) {
            size_t n = std::min(count, recordBytes.size() - writePosition);
            std::memcpy(recordBytes.data() + writePosition, bytes, n);
        }
        writePosition += count;
    }
    // Emits little-endian bytes whatever the host byte order is.
    void putU32(uint32_t value) {
        uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                        uint8_t(value >> 24)};
        put(b, 4);
    }
    void putI32(int32_t value) { putU32(static_cast<uint32_t>(value)); }
    // memcpy copies the float's IEEE bits into an integer without aliasing the float.
    void putFloat(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        putU32(bits);
    }
    void putU16(uint16_t value) {
        uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
        put(b, 2);
    }
    // Always appends exactly the record's stated size, however much was put into it.
    void appendTo(std::vector<uint8_t>& out) const {
        out.insert(out.end(), recordBytes.begin(), recordBytes.end());
    }

private:
    std::vector<uint8_t> recordBytes;
    size_t writePosition = 0;
};

}  // namespace

// Red goes in the lowest byte, so the little-endian file stores R, G, B, A in that order. For
// example, (255, 0, 0, 255) gives 0xFF0000FF.
uint32_t CmshWriter::colourWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

void CmshWriter::addMaterial(int32_t firstTriangle, int32_t triangleCount, int32_t firstVertex,
                             int32_t vertexCount, const std::string& textureName) {
    materialRecords.push_back(
        {firstTriangle, triangleCount, firstVertex, vertexCount, textureName});
}

void CmshWriter::addVertex(const VertexRecord& vertex) { vertexRecords.push_back(vertex); }

void CmshWriter::addVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                           float u, float v) {
    vertexRecords.push_back({x, y, z, nx, ny, nz, colour, u, v});
}

// bytes() writes triangles only from complete triples of indices.
void CmshWriter::addTriangle(int32_t a, int32_t b, int32_t c) {
    triangleIndices.push_back(a);
    triangleIndices.push_back(b);
    triangleIndices.push_back(c);
}

void CmshWriter::setVersion(uint16_t major, uint16_t minor) {
    majorVersion = major;
    minorVersion = minor;
}

// A non-zero materialRecordBytes overrides the computed size. Otherwise the size is the fixed
// fields plus the longest texture name plus its NUL, rounded up to a multiple of 4. For example,
// 16 bytes of fields and a 10-character name give 27, rounded to 28. The cap 0xFFFC is the largest
// multiple of 4 that fits in a uint16.
uint16_t CmshWriter::materialRecordSize() const {
    if (materialRecordBytes != 0) return materialRecordBytes;
    size_t longest = 0;
    for (const MaterialRecord& m : materialRecords)
        longest = std::max(longest, m.textureName.size());
    size_t size = (materialFieldsSize + longest + 1 + 3) & ~size_t(3);
    return static_cast<uint16_t>(std::min<size_t>(size, 0xFFFC));
}

// Writes the header, then every material, vertex and triangle record, each at the fixed size the
// header states.
std::vector<uint8_t> CmshWriter::bytes() const {
    const uint16_t materialSize = materialRecordSize();
    std::vector<uint8_t> out;
    out.reserve(headerSize + materialRecords.size() * materialSize +
                vertexRecords.size() * vertexRecordBytes +
                triangleIndices.size() / 3 * triangleRecordBytes);

    // If headerSize is smaller than these fields, RecordBuilder drops whatever runs past it.
    RecordBuilder header(headerSize);
    header.put("CMSH", 4);
    header.putU16(uint16_t(headerSize));
    header.putU16(materialSize);
    header.putU16(vertexRecordBytes);
    header.putU16(triangleRecordBytes);
    header.putU16(majorVersion);
    header.putU16(minorVersion);
    header.putI32(static_cast<int32_t>(materialRecords.size()));
    header.putI32(static_cast<int32_t>(vertexRecords.size()));
    // Integer division leaves out a trailing incomplete triple, matching the triangle loop below.
    header.putI32(static_cast<int32_t>(triangleIndices.size() / 3));
    header.appendTo(out);

    for (const MaterialRecord& m : materialRecords) {
        RecordBuilder record(materialSize);
        record.putI32(m.firstTriangle);
        record.putI32(m.triangleCount);
        record.putI32(m.firstVertex);
        record.putI32(m.vertexCount);
        // Writes the name and its terminating NUL; the rest of the record stays zero padding.
        record.put(m.textureName.c_str(), m.textureName.size() + 1);
        record.appendTo(out);
    }
    for (const VertexRecord& v : vertexRecords) {
        RecordBuilder record(vertexRecordBytes);
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) record.putFloat(f);
        record.putU32(v.colour);
        record.putFloat(v.u);
        record.putFloat(v.v);
        record.appendTo(out);
    }
    // The i + 2 bound stops before a trailing triple that is not complete.
    for (size_t i = 0; i + 2 < triangleIndices.size(); i += 3) {
        RecordBuilder record(triangleRecordBytes);
        record.putI32(triangleIndices[i]);
        record.putI32(triangleIndices[i + 1]);
        record.putI32(triangleIndices[i + 2]);
        record.appendTo(out);
    }
    return out;
}

void CmshWriter::patchInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    // Writes little-endian bytes into output already produced, and does nothing when the four
    // bytes would run past the end. For a 10-byte vector, offset 7 is ignored.
    if (offset + 4 > bytes.size()) return;
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(u >> (8 * i));
}
