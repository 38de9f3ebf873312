// BlobEffect: field, normals and surface are rebuilt on the processor every
// frame; all storage lives in the object (the noise array is made once in
// init, the surface arrays are made once at the largest surface the opening
// draws), so a frame does not allocate.
#include "effects/BlobEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "effects/MarchingCubesTables.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"

namespace {

constexpr int rowStep = BlobEffect::side;
constexpr int sliceStep = BlobEffect::side * BlobEffect::side;

// Field offsets of a cell's corners from its point (x, y, z); the cell spans
// x..x+1, y..y+1 and z-1..z.
constexpr int cornerOffsets[8] = {
    rowStep,                  // (x, y+1, z)
    1 + rowStep,              // (x+1, y+1, z)
    1 + rowStep - sliceStep,  // (x+1, y+1, z-1)
    rowStep - sliceStep,      // (x, y+1, z-1)
    0,                        // (x, y, z)
    1,                        // (x+1, y, z)
    1 - sliceStep,            // (x+1, y, z-1)
    -sliceStep,               // (x, y, z-1)
};

// Per case, the vertices of its triangles (three a triangle, up to 15).
const int* surfaceCorners() {
    static const auto table = [] {
        std::array<int, 256> corners{};
        for (int c = 0; c < 256; ++c)
            while (corners[c] < 15 && marchingCubesTriangleTable[c][corners[c]] >= 0) ++corners[c];
        return corners;
    }();
    return table.data();
}

}  // namespace

BlobEffect::~BlobEffect() {
    delete envTexture;
    delete[] noise;
    delete surfaceVertices;
    delete surfaceIndices;
}

const Vertex* BlobEffect::surface() const {
    return surfaceVertices ? surfaceVertices->vertices() : nullptr;
}

bool BlobEffect::reserveSurface(int count) const {
    if (count <= surfaceCapacity) return true;
    // The arrays are made once at the largest surface the show's opening
    // draws; a field that needs more gets exactly what it needs. Nothing in
    // them is kept, so the old pair goes before the new one is made.
    delete surfaceVertices;
    delete surfaceIndices;
    surfaceVertices = nullptr;
    surfaceIndices = nullptr;
    surfaceCapacity = 0;
    const int capacity = std::max(count, openingSurfaceVertices);
    VertexBuffer* vertices = engine->createVertexBuffer(true, capacity);
    IndexBuffer* indices = engine->createIndexBuffer(true, capacity);
    if (!vertices || !indices) {
        delete vertices;
        delete indices;
        return false;
    }
    uint32_t* index = static_cast<uint32_t*>(indices->lock());
    for (int i = 0; i < capacity; ++i) index[i] = static_cast<uint32_t>(i);
    indices->unlock();
    surfaceVertices = vertices;
    surfaceIndices = indices;
    surfaceCapacity = capacity;
    return true;
}

void BlobEffect::drawSurface() const {
    if (surfaceCount == 0) return;
    surfaceVertices->unlock();
    engine->setVertexBuffer(surfaceVertices);
    engine->setIndexBuffer(surfaceIndices);
    engine->drawIndexedTriangles(0, surfaceCount, 0, surfaceCount);
}

void BlobEffect::init(Engine* engine) {
    this->engine = engine;
    envTexture = loadTexture(false, "paskat.jpg", true);

    if (!noise) noise = new int[noiseSide * noiseSide];
    fillNoise();

    // A grid bent along x (0.09817477 is pi/32).
    for (int z = 0; z < side; ++z) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                Vertex& v = grid[index(x, y, z)];
                v = Vertex{};
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                v.x = fx - 16;
                v.y = (fy - 16) * 0.5f - 2 + 0.5f * fy * std::sin(fx * 0.09817477f);
                v.z = 2.5f * static_cast<float>(z) - 4;
            }
        }
    }
}

void BlobEffect::fillNoise() {
    uint8_t table[16][16];
    for (auto& row : table)
        for (uint8_t& entry : row) entry = static_cast<uint8_t>(std::rand() & 0xFF);

    for (int j = 0; j < noiseSide; ++j) {
        const float c = static_cast<float>(j) / 16;
        const int col = static_cast<int>(std::floor(c));
        const float fc = c - static_cast<float>(col);
        const int nextCol = (col + 1) % 16;
        for (int i = 0; i < noiseSide; ++i) {
            const float a = static_cast<float>(i) / 16;
            const int b = static_cast<int>(std::floor(a));
            const float fa = a - static_cast<float>(b);
            const int nextRow = (b + 1) % 16;
            const float top = (1 - fc) * table[b][col] + fc * table[b][nextCol];
            const float bottom = (1 - fc) * table[nextRow][col] + fc * table[nextRow][nextCol];
            // The bilinear value times 1/sqrt(2): 0 to 180.
            const float value =
                0.5f * (std::sqrt(2 * (1 - fa) * (1 - fa)) * top + std::sqrt(2 * fa * fa) * bottom);
            // Only the low five bits of the value's byte stay: the smooth noise
            // folded into bands.
            noise[i + noiseSide * j] = static_cast<int>(static_cast<uint32_t>(value) & 0x1Fu);
        }
    }
}

float BlobEffect::scale(float time) {
    float e;
    if (time < 6.855f) {
        e = (6.955f - time) * (6.955f - time) + 40;
    } else {
        e = 20 * std::cos((time - 6.855f) * 0.71428573f) + 20.1f;
    }
    if (time > 10.18f) {
        const float r = (10.83f - time) * 0.6666667f;
        const float f = std::clamp(r * r, 0.0f, 1.0f);
        e = (1 - f) * 0.001f + f * e;
    }
    return e;
}

void BlobEffect::prepareFrame(const BlobState&) const {
    threshold = 0.6f;
    const float e = scale(time);
    const float closed = 2 * threshold;

    for (int x = 0; x < side; ++x) {
        const float dx = static_cast<float>(x) - 16;
        for (int y = 0; y < side; ++y) {
            const float dy = static_cast<float>(y) - 16;
            field[index(x, y, side - 1)] = closed;
            const bool border = x == 0 || x == side - 1 || y == 0 || y == side - 1;
            const int* noiseRow = noise + (side * x + y) * (side - 1);
            for (int z = 0; z < side - 1; ++z) {
                float& value = field[index(x, y, z)];
                if (border) {
                    value = closed;
                } else {
                    const float dz = static_cast<float>(z) - 2;
                    const float d = std::sqrt(dz * dz + dy * dy + dx * dx);
                    const float shell = 28 - d;
                    value = static_cast<float>(noiseRow[z]) / e - shell * shell;
                }
            }
        }
    }

    // Central differences, pointing from inside to outside; 0 on the faces.
    for (int z = 0; z < side; ++z) {
        const bool zInner = z > 0 && z < side - 1;
        for (int y = 0; y < side; ++y) {
            const bool yInner = y > 0 && y < side - 1;
            for (int x = 0; x < side; ++x) {
                const int i = index(x, y, z);
                Vertex& v = grid[i];
                v.nx = (x > 0 && x < side - 1) ? field[i - 1] - field[i + 1] : 0.0f;
                v.ny = yInner ? field[i - rowStep] - field[i + rowStep] : 0.0f;
                v.nz = zInner ? field[i - sliceStep] - field[i + sliceStep] : 0.0f;
            }
        }
    }
}

void BlobEffect::render(const BlobState&) const {
    engine->setTextureStage(0);
    engine->setRenderState(RenderState::culling, RenderState::cullOff);
    engine->setRenderState(RenderState::texturing, RenderState::texturingSphereMap);
    engine->setRenderState(RenderState::blend, RenderState::blendOff);
    engine->setRenderState(RenderState::fog, RenderState::fogOff);
    engine->setRenderState(RenderState::depth, RenderState::depthLess);
    engine->setTexture(envTexture);
    polygonise();
}

int BlobEffect::classifyCells() const {
    const float level = threshold;
    int vertices = 0;
    uint8_t* cellCase = cellCases;
    for (int z = 1; z < side; ++z) {
        for (int y = 0; y < side - 1; ++y) {
            // The case bits each column of the row contributes: as a cell's
            // left side (corners 0, 3, 4, 7) and as its right side (1, 2, 5, 6).
            int left[side];
            int right[side];
            const int row = index(0, y, z);
            for (int x = 0; x < side; ++x) {
                const int at = row + x;
                const int a = field[at + rowStep] >= level;              // (x, y+1, z)
                const int b = field[at + rowStep - sliceStep] >= level;  // (x, y+1, z-1)
                const int c = field[at] >= level;                        // (x, y, z)
                const int d = field[at - sliceStep] >= level;            // (x, y, z-1)
                left[x] = a | b << 3 | c << 4 | d << 7;
                right[x] = a << 1 | b << 2 | c << 5 | d << 6;
            }
            for (int x = 0; x < side - 1; ++x) {
                const int bits = left[x] | right[x + 1];
                *cellCase++ = static_cast<uint8_t>(bits);
                vertices += surfaceCorners()[bits];
            }
        }
    }
    return vertices;
}

void BlobEffect::polygonise() const {
    engine->translate(0, 0, 300);
    const float level = threshold;
    surfaceCount = 0;
    // Counting first lets the array be sized before any vertex is written.
    if (!reserveSurface(classifyCells())) return;
    Vertex* out = surfaceVertices ? surfaceVertices->vertices() : nullptr;

    const uint8_t* cellCase = cellCases;
    for (int z = 1; z < side; ++z) {
        for (int y = 0; y < side - 1; ++y) {
            const int row = index(0, y, z);
            for (int x = 0; x < side - 1; ++x) {
                const int bits = *cellCase++;
                if (bits == 0 || bits == 255) continue;
                const int base = row + x;

                for (unsigned mask = marchingCubesEdgeTable[bits]; mask; mask &= mask - 1) {
                    const int e = __builtin_ctz(mask);
                    int a = base + cornerOffsets[marchingCubesEdgeCorners[e][0]];
                    int b = base + cornerOffsets[marchingCubesEdgeCorners[e][1]];
                    // Neighbouring cells meet an edge from either end; interpolating
                    // from its lower point always gives them bit-identical vertices.
                    if (a > b) std::swap(a, b);
                    const float fa = field[a];
                    const float t = (level - fa) / (field[b] - fa);
                    const Vertex& va = grid[a];
                    const Vertex& vb = grid[b];
                    Vertex& edge = edgeVertices[e];
                    edge.x = va.x + t * (vb.x - va.x);
                    edge.y = va.y + t * (vb.y - va.y);
                    edge.z = va.z + t * (vb.z - va.z);
                    edge.nx = va.nx + t * (vb.nx - va.nx);
                    edge.ny = va.ny + t * (vb.ny - va.ny);
                    edge.nz = va.nz + t * (vb.nz - va.nz);
                }

                const int8_t* edges = marchingCubesTriangleTable[bits];
                const int corners = surfaceCorners()[bits];
                for (int k = 0; k < corners; ++k) {
                    const Vertex& source = edgeVertices[edges[k]];
                    Vertex& corner = out[k];
                    corner = Vertex{};
                    corner.x = 10 * source.x;
                    corner.y = 10 * source.y;
                    corner.z = 10 * source.z - 40;
                    corner.nx = source.nx;
                    corner.ny = source.ny;
                    corner.nz = source.nz;
                    corner.colour = 0xFFFFFFFFu;
                }
                out += corners;
                surfaceCount += corners;
            }
        }
    }
    drawSurface();
}
