// The opening scene: a noisy, environment-mapped surface extracted every
// frame by marching cubes from a 32x32x32 field: a spherical shell near one
// face of the volume, roughened by banded noise and scaled over time.
#pragma once

#include <cstdint>

#include "effects/StatefulEffect.h"
#include "engine/Vertex.h"

class Texture;
class VertexBuffer;
class IndexBuffer;

// The blob moves nothing from frame to frame: its field, and the surface
// drawn from it, are rebuilt from time by every frame.
struct BlobState {};

class BlobEffect final : public StatefulEffect<BlobState> {
public:
    static constexpr int side = 32;
    static constexpr int pointCount = side * side * side;
    static constexpr int noiseSide = 256;
    // The surface arrays are made once at this many vertices: the most the
    // show's opening draws in a frame (115,140, at 10.585 s, found by stepping
    // through it a millisecond at a time) with a little room to spare. Any
    // cell may need 15, so the field could ask for up to 446,865.
    static constexpr int openingSurfaceVertices = 120000;

    BlobEffect() = default;
    ~BlobEffect();
    BlobEffect(const BlobEffect&) = delete;
    BlobEffect& operator=(const BlobEffect&) = delete;

    void init(Engine* engine) override;
    // Moves the model-view 300 units in and draws the iso-surface of the
    // current field: its triangles go into one vertex array (three vertices
    // each) that is drawn in one indexed draw.
    void polygonise() const;
    // The vertices polygonise last made, three a triangle.
    const Vertex* surface() const;
    int surfaceVertexCount() const { return surfaceCount; }

    // The time-driven divisor of the noise: large early (only a thin shell
    // shows), small later (the noise floods the volume).
    static float scale(float time);

    static int index(int x, int y, int z) { return x + side * y + side * side * z; }

    Texture* envTexture = nullptr;
    int* noise = nullptr;  // noiseSide x noiseSide entries, each 0 to 31

    // Scratch, rebuilt from time in every frame before it is read: the field
    // and the grid normals by update, the rest by each draw. Nothing here
    // outlives the frame it is made in, so none of it is state.
    mutable float field[pointCount] = {};
    mutable Vertex grid[pointCount] = {};  // position and normal of every field point
    mutable Vertex edgeVertices[12] = {};
    mutable float threshold = 0.6f;

private:
    // Rebuilds the field and the grid normals from time.
    void prepareFrame(const BlobState& state) const override;
    // Sets the render states and polygonises.
    void render(const BlobState& state) const override;

    void fillNoise();
    // Stores the case of every cell and returns the vertices their triangles need.
    int classifyCells() const;
    // Room for at least `count` vertices in the surface array (what was there
    // is dropped); false when the engine gave no buffers.
    bool reserveSurface(int count) const;
    void drawSurface() const;

    mutable VertexBuffer* surfaceVertices = nullptr;  // system memory, rewritten every frame
    mutable IndexBuffer* surfaceIndices = nullptr;    // 0, 1, 2, ... over the whole capacity
    mutable int surfaceCapacity = 0;
    mutable int surfaceCount = 0;
    mutable uint8_t cellCases[(side - 1) * (side - 1) * (side - 1)] = {};  // z, then y, then x
};
