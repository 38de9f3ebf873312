// Byte layout of files written by CmshWriter.
#include "tools/meshes/CmshWriter.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Little-endian readers: u32At and u16At assemble the bytes at offset o low byte first, and
// floatAt copies those four bytes into a float bit for bit.
uint32_t u32At(const std::vector<uint8_t>& b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 |
           uint32_t(b[o + 3]) << 24;
}
uint16_t u16At(const std::vector<uint8_t>& b, size_t o) { return uint16_t(b[o] | b[o + 1] << 8); }
float floatAt(const std::vector<uint8_t>& b, size_t o) {
    uint32_t u = u32At(b, o);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Two materials (one with an empty name), four vertices and two triangles that share vertices 1
// and 2; the offset tests below depend on these exact values.
CmshWriter twoTriangles() {
    CmshWriter w;
    w.addMaterial(0, 1, 0, 3, "a.jpg");
    w.addMaterial(1, 1, 1, 3, "");
    w.addVertex(1, 2, 3, 0, 0, 1, CmshWriter::colourWord(10, 20, 30, 40), 0.25f, 0.75f);
    w.addVertex(4, 5, 6, 0, 1, 0, 0xFFFFFFFFu, 1, 0);
    w.addVertex(7, 8, 9, 1, 0, 0, 0, 0, 1);
    w.addVertex(0, 0, 0, 1, 0, 0, 0, 0, 0);
    w.addTriangle(0, 1, 2);
    w.addTriangle(1, 2, 3);
    return w;
}

TEST(CmshWriter, HeaderAndRecordsAtTheirOffsets) {
    std::vector<uint8_t> b = twoTriangles().bytes();
    const size_t materialSize = 24;  // 16 + "a.jpg" + zero, rounded to 4
    // 28 header bytes plus 2 × 24 + 4 × 36 + 2 × 12 comes to 244.
    ASSERT_EQ(b.size(), 28 + 2 * materialSize + 4 * 36 + 2 * 12);
    struct {
        size_t offset;
        uint32_t value;
    } header16[] = {{6, materialSize}, {8, 36}, {10, 12}, {12, 1}, {14, 0}};
    for (auto& h : header16) EXPECT_EQ(u16At(b, h.offset), h.value) << "offset " << h.offset;
    // 32-bit counts at offsets 16, 20 and 24: materials, vertices, triangles.
    EXPECT_EQ(u32At(b, 16), 2u);
    EXPECT_EQ(u32At(b, 20), 4u);
    EXPECT_EQ(u32At(b, 24), 2u);

    size_t m1 = 28 + materialSize;
    EXPECT_EQ(u32At(b, 28), 0u);
    EXPECT_EQ(u32At(b, 28 + 12), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[28 + 16]), "a.jpg");
    EXPECT_EQ(u32At(b, m1), 1u);
    // An empty name still gets its terminating zero at record offset 16.
    EXPECT_EQ(b[m1 + 16], 0);

    size_t v0 = 28 + 2 * materialSize;
    EXPECT_EQ(floatAt(b, v0), 1.0f);
    EXPECT_EQ(floatAt(b, v0 + 20), 1.0f);  // nz
    EXPECT_EQ(b[v0 + 24], 10);             // colour bytes in r, g, b, a order
    EXPECT_EQ(b[v0 + 27], 40);
    EXPECT_EQ(floatAt(b, v0 + 28), 0.25f);
    EXPECT_EQ(floatAt(b, v0 + 32), 0.75f);

    // The second triangle record: its first index is 1 and its third is 3.
    size_t t1 = v0 + 4 * 36 + 12;
    EXPECT_EQ(u32At(b, t1), 1u);
    EXPECT_EQ(u32At(b, t1 + 8), 3u);
}

TEST(CmshWriter, LargerRecordsAreZeroPadded) {
    CmshWriter w = twoTriangles();
    w.setMaterialRecordSize(300);
    w.setVertexRecordSize(48);
    w.setTriangleRecordSize(20);
    w.setVersion(1, 1);
    std::vector<uint8_t> b = w.bytes();
    ASSERT_EQ(b.size(), 28u + 2 * 300 + 4 * 48 + 2 * 20);
    EXPECT_EQ(u16At(b, 6), 300);
    EXPECT_EQ(u16At(b, 14), 1);
    size_t v1 = 28 + 600 + 48;
    EXPECT_EQ(floatAt(b, v1), 4.0f);
    // The first vertex fills only 36 of its 48 bytes, so the 12 bytes just before the second
    // vertex must be zero.
    for (size_t i = v1 - 12; i < v1; ++i) EXPECT_EQ(b[i], 0) << i;
    size_t t1 = 28 + 600 + 4 * 48 + 20;
    EXPECT_EQ(u32At(b, t1), 1u);
}

TEST(CmshWriter, SmallMaterialRecordCutsTheName) {
    CmshWriter w;
    w.addMaterial(0, 0, 0, 0, "longname.jpg");
    w.setMaterialRecordSize(20);
    std::vector<uint8_t> b = w.bytes();
    ASSERT_EQ(b.size(), 28u + 20);
    // A 20-byte record leaves 4 bytes for the name after the 16 fixed bytes, at 28 + 16 = 44, with
    // no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[44]), 4), "long");
}

TEST(CmshWriter, PatchedCountLiesAboutTheContents) {
    std::vector<uint8_t> b = twoTriangles().bytes();
    CmshWriter::patchInt32(b, 20, -1);
    EXPECT_EQ(u32At(b, 20), 0xFFFFFFFFu);
    // The size check shows the out-of-range patch appended nothing: the buffer is still 244 bytes.
    CmshWriter::patchInt32(b, b.size() - 2, 7);  // past the end: ignored
    EXPECT_EQ(b.size(), 28 + 48 + 4 * 36 + 24u);
}

}  // namespace
