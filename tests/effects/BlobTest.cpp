// Marching-cubes blob: the time scale, the field it builds, the lookup
// tables, and surfaces polygonised from known fields, checked for being
// closed and consistently wound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "effects/BlobEffect.h"
#include "effects/MarchingCubesTables.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"

namespace {

// A blob on an engine without a window, which collects the triangles
// polygonise draws in its indexed draw.
struct BlobOnRecorder {
    MemoryFileSystem files;  // empty: the environment map is missing
    TestEngine engine;
    BlobEffect* blob = new BlobEffect;
    BlobOnRecorder() { blob->init(&engine); }
    ~BlobOnRecorder() { delete blob; }
};

bool onFace(int x, int y, int z) {
    return x == 0 || x == 31 || y == 0 || y == 31 || z == 0 || z == 31;
}

TEST(Blob, ScaleOverTheOpening) {
    const struct {
        float time, scale;
    } cases[] = {
        {0, 88.372f},      {6, 40.912f},     {6.85f, 40.011f},    {8, 33.7757f},
        {10.5f, 0.14255f}, {10.83f, 0.001f}, {10.9f, 0.0025946f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BlobEffect::scale(c.time), c.scale, c.scale * 1e-4) << "at " << c.time;
}

TEST(Blob, FieldIsClosedByBoundaryValues) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.time = 8;
    blob.update();
    EXPECT_FLOAT_EQ(blob.threshold, 0.6f);
    int checked = 0;
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (x == 0 || x == 31 || y == 0 || y == 31 || z == 31) {
                    EXPECT_FLOAT_EQ(blob.field[BlobEffect::index(x, y, z)], 1.2f);
                    ++checked;
                }
    EXPECT_EQ(checked, 32 * 32 * 32 - 30 * 30 * 31);
}

TEST(Blob, NoiseIsFoldedIntoFiveBits) {
    BlobOnRecorder rig;
    std::set<int> values;
    for (int i = 0; i < 256 * 256; ++i) {
        const int n = rig.blob->noise[i];
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 31);
        values.insert(n);
    }
    EXPECT_EQ(values.size(), 32u);  // smooth noise folded into bands uses every value
}

TEST(Blob, EarlyOnlyAThinShellIsInside) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    // Before 6.855 s noise/e is at most 0.775, so an interior point is inside
    // only within 0.42 of the radius 28 around (16, 16, 2). (Until about
    // 3.3 s e keeps every point outside.)
    blob.time = 6;
    blob.update();
    int inside = 0;
    for (int z = 0; z < 31; ++z)
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 31; ++x)
                if (blob.field[BlobEffect::index(x, y, z)] >= blob.threshold) {
                    const float d = std::sqrt(
                        float((x - 16) * (x - 16) + (y - 16) * (y - 16) + (z - 2) * (z - 2)));
                    EXPECT_NEAR(d, 28, 0.42f) << x << "," << y << "," << z;
                    ++inside;
                }
    EXPECT_GT(inside, 0);

    // At 10.83 s e is 0.001: every interior point with nonzero noise is inside.
    blob.time = 10.83f;
    blob.update();
    for (int x = 1; x < 31; ++x)
        for (int y = 1; y < 31; ++y)
            for (int z = 0; z < 31; ++z) {
                const int noise = blob.noise[(32 * x + y) * 31 + z];
                EXPECT_EQ(blob.field[BlobEffect::index(x, y, z)] >= blob.threshold, noise != 0);
            }
}

TEST(Blob, EdgeTableMatchesTriangleTable) {
    for (int cellCase = 0; cellCase < 256; ++cellCase) {
        // Cut edges are those joining an inside corner to an outside one.
        unsigned cut = 0;
        for (int e = 0; e < 12; ++e) {
            const bool a = cellCase >> marchingCubesEdgeCorners[e][0] & 1;
            const bool b = cellCase >> marchingCubesEdgeCorners[e][1] & 1;
            if (a != b) cut |= 1u << e;
        }
        EXPECT_EQ(marchingCubesEdgeTable[cellCase], cut) << "case " << cellCase;

        unsigned used = 0;
        int count = 0;
        while (count < 16 && marchingCubesTriangleTable[cellCase][count] >= 0) {
            const int edge = marchingCubesTriangleTable[cellCase][count];
            ASSERT_LT(edge, 12) << "case " << cellCase;
            used |= 1u << edge;
            ++count;
        }
        ASSERT_LT(count, 16) << "case " << cellCase << " has no end mark";
        EXPECT_EQ(count % 3, 0) << "case " << cellCase;
        EXPECT_EQ(used, marchingCubesEdgeTable[cellCase]) << "case " << cellCase;
    }
    const int8_t first[4][7] = {{-1}, {0, 8, 3, -1}, {0, 1, 9, -1}, {1, 8, 3, 9, 8, 1, -1}};
    for (int cellCase = 0; cellCase < 4; ++cellCase)
        for (int k = 0; k < 7 && (k == 0 || first[cellCase][k - 1] >= 0); ++k)
            EXPECT_EQ(marchingCubesTriangleTable[cellCase][k], first[cellCase][k]);
}

// Welds the recorded triangles by exact position (neighbouring cells compute
// shared vertices identically) and checks the mesh: every edge shared by
// exactly two triangles, once in each direction. Returns V - E + F.
int checkClosedSurface(const std::vector<std::array<Vertex, 3>>& triangles) {
    std::map<std::tuple<float, float, float>, int> ids;
    auto id = [&](const Vertex& v) {
        const auto key = std::make_tuple(v.x, v.y, v.z);
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        const int next = static_cast<int>(ids.size());
        ids.emplace(key, next);
        return next;
    };
    std::map<std::pair<int, int>, int> directed;
    for (const auto& triangle : triangles) {
        const int v[3] = {id(triangle[0]), id(triangle[1]), id(triangle[2])};
        EXPECT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << "degenerate triangle";
        for (int k = 0; k < 3; ++k) ++directed[{v[k], v[(k + 1) % 3]}];
    }
    int edges = 0, open = 0, overused = 0, misoriented = 0;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        const int reverseCount = reverse == directed.end() ? 0 : reverse->second;
        if (edge.first < edge.second || reverseCount == 0) ++edges;
        if (count + reverseCount < 2) ++open;
        if (count + reverseCount > 2) ++overused;
        if (count != 1 || reverseCount != 1) ++misoriented;
    }
    EXPECT_EQ(open, 0) << "edges used by one triangle only";
    EXPECT_EQ(overused, 0) << "edges shared by more than two triangles";
    EXPECT_EQ(misoriented, 0) << "edges not used once in each direction";
    return static_cast<int>(ids.size()) - edges + static_cast<int>(triangles.size());
}

TEST(Blob, SphereFieldGivesAClosedSurface) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.threshold = 0.6f;
    // Inside within 9.3 of a point off the grid, so no value sits on the level.
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.2f) * (y - 15.2f) +
                                          (z - 15.7f) * (z - 15.7f));
                blob.field[BlobEffect::index(x, y, z)] = 0.6f + (9.3f - d) * 0.1f;
            }
    blob.polygonise();
    ASSERT_GT(rig.engine.indexedTriangles.size(), 500u);
    EXPECT_EQ(checkClosedSurface(rig.engine.indexedTriangles),
              2);  // a sphere's Euler characteristic
}

TEST(Blob, RandomFieldGivesClosedSurfaces) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.threshold = 0.6f;
    // Every configuration of a cell, ambiguous faces included, meets its
    // neighbours without a crack; the faces are outside so nothing is cut open.
    for (int density : {20, 50, 80}) {
        uint32_t state = 12345u + static_cast<uint32_t>(density);
        for (int z = 0; z < 32; ++z)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    state = state * 1664525u + 1013904223u;
                    const bool inside = !onFace(x, y, z) && (state >> 8) % 100 < unsigned(density);
                    blob.field[BlobEffect::index(x, y, z)] = inside ? 1.0f : 0.0f;
                }
        rig.engine.indexedTriangles.clear();
        blob.polygonise();
        ASSERT_GT(rig.engine.indexedTriangles.size(), 1000u);
        checkClosedSurface(rig.engine.indexedTriangles);
    }
}

TEST(Blob, UniformFieldsDrawNothing) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.threshold = 0.6f;
    for (float value : {1.2f, 0.0f}) {
        for (float& f : blob.field) f = value;
        rig.engine.indexedTriangles.clear();
        blob.polygonise();
        EXPECT_TRUE(rig.engine.indexedTriangles.empty()) << "field " << value;
    }
}

// The vertices a field's surface needs, counted from the tables cell by cell.
int expectedSurfaceVertices(const BlobEffect& blob) {
    auto inside = [&](int x, int y, int z) {
        return blob.field[BlobEffect::index(x, y, z)] >= blob.threshold;
    };
    int total = 0;
    for (int z = 1; z < 32; ++z)
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 31; ++x) {
                const int corners[8][3] = {
                    {x, y + 1, z}, {x + 1, y + 1, z}, {x + 1, y + 1, z - 1}, {x, y + 1, z - 1},
                    {x, y, z},     {x + 1, y, z},     {x + 1, y, z - 1},     {x, y, z - 1}};
                int cellCase = 0;
                for (int k = 0; k < 8; ++k)
                    if (inside(corners[k][0], corners[k][1], corners[k][2])) cellCase |= 1 << k;
                for (int k = 0; marchingCubesTriangleTable[cellCase][k] >= 0; ++k) ++total;
            }
    return total;
}

TEST(Blob, SurfaceArraysHoldEveryFieldInTurn) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.threshold = 0.6f;
    const struct {
        const char* name;
        float (*value)(int x, int y, int z);
    } fields[] = {
        {"the opening at its peak", nullptr},
        // Every cell ambiguous, four triangles each: three times what the
        // opening ever draws.
        {"checkerboard", [](int x, int y, int z) { return (x + y + z) % 2 ? 1.0f : 0.0f; }},
        {"small ball after the checkerboard",
         [](int x, int y, int z) {
             const float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.2f) * (y - 15.2f) +
                                       (z - 15.7f) * (z - 15.7f));
             return 0.6f + (4.3f - d) * 0.1f;
         }},
        {"checkerboard again", [](int x, int y, int z) { return (x + y + z) % 2 ? 0.0f : 1.0f; }},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        if (field.value) {
            for (int z = 0; z < 32; ++z)
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        blob.field[BlobEffect::index(x, y, z)] = field.value(x, y, z);
        } else {
            blob.time = 10.585f;
            blob.update();
        }
        rig.engine.indexedTriangles.clear();
        blob.polygonise();
        const int expected = expectedSurfaceVertices(blob);
        ASSERT_GT(expected, 0);
        EXPECT_EQ(blob.surfaceVertexCount(), expected);
        ASSERT_EQ(static_cast<int>(rig.engine.indexedTriangles.size()) * 3, expected);
        // The last triangle is as whole as the first: white, inside the volume.
        for (const auto* triangle :
             {&rig.engine.indexedTriangles.front(), &rig.engine.indexedTriangles.back()})
            for (const Vertex& v : *triangle) {
                EXPECT_EQ(v.colour, 0xFFFFFFFFu);
                EXPECT_GE(v.x, -160);
                EXPECT_LE(v.x, 150);
            }
    }
}

TEST(Blob, SurfaceLiesInsideTheScaledVolume) {
    BlobOnRecorder rig;
    BlobEffect& blob = *rig.blob;
    blob.time = 10.9f;
    blob.update();
    blob.polygonise();
    ASSERT_FALSE(rig.engine.indexedTriangles.empty());
    for (const auto& triangle : rig.engine.indexedTriangles)
        for (const Vertex& v : triangle) {
            ASSERT_GE(v.x, -160);
            ASSERT_LE(v.x, 150);
            ASSERT_GE(v.z, -80);
            ASSERT_LE(v.z, 695);
            ASSERT_EQ(v.colour, 0xFFFFFFFFu);
        }
}

}  // namespace
