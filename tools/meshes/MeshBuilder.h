// Builds CMSH meshes from parametric surfaces and flat polygons: materials,
// normals and texture coordinates, counter-clockwise triangles seen from the
// side the normals point to (reverseWinding flips that for whole meshes).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/meshes/CmshWriter.h"

struct Float3 {
    float x = 0, y = 0, z = 0;
};

inline Float3 operator+(Float3 a, Float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 operator-(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 operator*(Float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float3 cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Float3 a) { return std::sqrt(dot(a, a)); }
inline Float3 normalized(Float3 a) {
    float l = length(a);
    return l > 0 ? a * (1 / l) : Float3{};
}

class MeshBuilder {
public:
    using SurfaceFunction = std::function<Float3(float s, float t)>;

    // Starts a material; the following vertices and triangles belong to it.
    void beginMaterial(const std::string& textureName);
    int vertex(Float3 position, Float3 normal, float u, float v);
    void triangle(int a, int b, int c);

    // A smooth surface over s, t in 0..1 on a grid of columns × rows cells,
    // texture coordinates (s·uRepeat, t·vRepeat). The front side is the one
    // d/ds × d/dt points to; the normals point there too.
    void surface(int columns, int rows, const SurfaceFunction& position, float uRepeat = 1,
                 float vRepeat = 1);
    // One flat convex polygon, points counter-clockwise seen from its front.
    // Texture coordinates project the points onto the polygon's plane, scaled
    // by uvPerUnit.
    void polygon(const std::vector<Float3>& points, float uvPerUnit);
    // A prism: the convex outline (x, y pairs, counter-clockwise) extruded along
    // z from z0 to z1 (z1 > z0), with flat caps and flat sides.
    void prism(const std::vector<std::pair<float, float>>& outline, float z0, float z1,
               float uvPerUnit);
    // A box between two corners, each face flat.
    void box(Float3 low, Float3 high, float uvPerUnit);

    // Applies f to every position of the current material from vertex `from`
    // on, and g to the normals (a rotation for both, usually).
    void transformFrom(int from, const std::function<Float3(Float3)>& position,
                       const std::function<Float3(Float3)>& normal);
    // Replaces every normal of the current material from vertex `from` on by
    // f(position, normal), normalised.
    void bendNormalsFrom(int from, const std::function<Float3(Float3 position, Float3 normal)>& f);
    // Lengthens every normal from vertex `from` on by factor. The show's GL
    // lighting takes normals as they are, so a longer normal lights its
    // face more strongly (saturating towards the light).
    void scaleNormalsFrom(int from, float factor);
    int vertexCount() const { return static_cast<int>(vertexRecords.size()); }

    // Turns every triangle over; normals stay, so the front faces the other way.
    void reverseWinding();
    // Scales every position of the whole mesh about the origin (normals and
    // winding stay as they are for a positive factor).
    void scaleAll(float factor);

    const std::vector<CmshWriter::VertexRecord>& vertices() const { return vertexRecords; }
    const std::vector<int32_t>& indices() const { return triangleIndices; }

    CmshWriter writer() const;
    std::vector<uint8_t> bytes() const { return writer().bytes(); }

private:
    // True when two vertices sit at the same place (a pole of a surface).
    bool collapsed(int a, int b) const;

    struct Range {
        std::string texture;
        int firstTriangle, firstVertex;
    };
    std::vector<Range> materialRecords;
    std::vector<CmshWriter::VertexRecord> vertexRecords;
    std::vector<int32_t> triangleIndices;
};

// Rotation helpers for transformFrom: angles in radians, right-handed.
Float3 rotateX(Float3 p, float angle);
Float3 rotateY(Float3 p, float angle);
Float3 rotateZ(Float3 p, float angle);
