// An indexed triangle mesh in one engine vertex buffer and one index buffer,
// cut into materials.
#pragma once

#include <vector>

#include "geometry/Material.h"
#include "math/Vec3.h"

class VertexBuffer;
class IndexBuffer;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    Material* addMaterial();
    void attachVertexBuffer(VertexBuffer* buffer);  // also computes the bounds
    void attachIndexBuffer(IndexBuffer* buffer);
    void draw();

    int materialCount() const { return static_cast<int>(materials.size()); }
    Material* materialAt(int index) { return materials[index]; }

    std::vector<Material*> materials;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    Vec3 boundsMin;
    Vec3 boundsMax;
    Vec3 size;
};

// Reads the file through the current file system and picks the loader by
// extension ("CMSH" or "MSH", any case). Null, with one line on standard
// error, when the file is missing, of another kind, or rejected by its loader.
Mesh* loadMesh(const char* fileName);
