// Mesh construction for the data builder.
#include "tools/meshes/MeshBuilder.h"

#include <algorithm>

namespace {

// Every vertex gets this colour; colourWord lays its bytes out as r, g, b, a in file order.
const uint32_t white = CmshWriter::colourWord(255, 255, 255, 255);

}  // namespace

// Turns y towards z by `a` radians: at a = π/2, (0, 1, 0) becomes (0, 0, 1).
Float3 rotateX(Float3 p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

// Turns z towards x: at a = π/2, (0, 0, 1) becomes (1, 0, 0).
Float3 rotateY(Float3 p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

// Turns x towards y: at a = −π/2, (0, 1, 0) becomes (1, 0, 0).
Float3 rotateZ(Float3 p, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Records only where the material starts. writer() takes its end from the next material's start,
// so materials must be begun in order and each covers everything added until the next one.
void MeshBuilder::beginMaterial(const std::string& textureName) {
    materialRecords.push_back({textureName, static_cast<int>(triangleIndices.size() / 3),
                               static_cast<int>(vertexRecords.size())});
}

// Opens an untextured material if none exists, so the written material ranges start at vertex 0
// and cover every vertex.
int MeshBuilder::vertex(Float3 p, Float3 n, float u, float v) {
    if (materialRecords.empty()) beginMaterial("");
    vertexRecords.push_back({p.x, p.y, p.z, n.x, n.y, n.z, white, u, v});
    return static_cast<int>(vertexRecords.size()) - 1;
}

void MeshBuilder::triangle(int a, int b, int c) {
    triangleIndices.push_back(a);
    triangleIndices.push_back(b);
    triangleIndices.push_back(c);
}

// Lays a (columns+1)×(rows+1) grid over s and t in 0..1; the s = 1 column repeats s = 0, so a
// closed surface has a seam of duplicate vertices. For example, 64 by 20 gives 1365 vertices and
// at most 2560 triangles.
void MeshBuilder::surface(int columns, int rows, const SurfaceFunction& position, float uRepeat,
                          float vRepeat) {
    const float e = 1e-3f;
    // The normal is ds × dt, so reversing the direction of s or t in `position` turns it round.
    // Where the cross product vanishes, as at a pole, t is nudged by ±2e and then ±6e; if every
    // try fails, the normal is +y.
    auto normalAt = [&](float s, float t) {
        for (float shift : {0.0f, 2 * e, -2 * e, 6 * e, -6 * e}) {
            float tt = std::clamp(t + shift, 0.0f, 1.0f);
            Float3 ds = position(s + e, tt) - position(s - e, tt);
            Float3 dt = position(s, std::min(tt + e, 1.0f)) - position(s, std::max(tt - e, 0.0f));
            Float3 n = cross(ds, dt);
            if (length(n) > 1e-9f) return normalized(n);
        }
        return Float3{0, 1, 0};
    };
    int first = vertexCount();
    for (int j = 0; j <= rows; ++j) {
        float t = float(j) / rows;
        for (int i = 0; i <= columns; ++i) {
            float s = float(i) / columns;
            vertex(position(s, t), normalAt(s, t), s * uRepeat, t * vRepeat);
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // Rows are columns+1 vertices apart: a and b lie on row j, d and c directly above them
            // on row j+1.
            int a = first + j * (columns + 1) + i;
            int b = a + 1, d = a + columns + 1, c = d + 1;
            // Cells that close into a pole lose one triangle: two of its
            // corners meet there (up to rounding).
            if (!collapsed(a, b) && !collapsed(b, c)) triangle(a, b, c);
            if (!collapsed(c, d) && !collapsed(d, a)) triangle(a, c, d);
        }
    }
}

// Compares written positions, so two vertices within 1e-4 of each other count as one point.
bool MeshBuilder::collapsed(int a, int b) const {
    const CmshWriter::VertexRecord &p = vertexRecords[a], &q = vertexRecords[b];
    Float3 d{p.x - q.x, p.y - q.y, p.z - q.z};
    return length(d) < 1e-4f;
}

// The polygon is fanned from its first point, so it must be convex. The triangles follow the order
// of the points, and Newell's normal agrees with that winding. Texture u runs along the first edge
// and v along normal × u: a square of side 2 at uvPerUnit 0.5 spans 0..1.
void MeshBuilder::polygon(const std::vector<Float3>& points, float uvPerUnit) {
    if (points.size() < 3) return;
    Float3 normal;  // Newell's method: robust for any planar polygon
    for (size_t i = 0; i < points.size(); ++i) {
        Float3 a = points[i], b = points[(i + 1) % points.size()];
        normal = normal + Float3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                                 (a.x - b.x) * (a.y + b.y)};
    }
    normal = normalized(normal);
    Float3 axisU = normalized(points[1] - points[0]);
    Float3 axisV = cross(normal, axisU);
    int first = vertexCount();
    for (const Float3& p : points) {
        Float3 d = p - points[0];
        vertex(p, normal, dot(d, axisU) * uvPerUnit, dot(d, axisV) * uvPerUnit);
    }
    for (size_t i = 1; i + 1 < points.size(); ++i)
        triangle(first, first + static_cast<int>(i), first + static_cast<int>(i) + 1);
}

// With a counter-clockwise outline and z0 < z1, the front faces +z, the reversed back faces −z,
// and each side quad faces outward.
void MeshBuilder::prism(const std::vector<std::pair<float, float>>& outline, float z0, float z1,
                        float uvPerUnit) {
    std::vector<Float3> front, back;
    for (const auto& p : outline) front.push_back({p.first, p.second, z1});
    for (auto it = outline.rbegin(); it != outline.rend(); ++it)
        back.push_back({it->first, it->second, z0});
    polygon(front, uvPerUnit);
    polygon(back, uvPerUnit);
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        polygon({{a.first, a.second, z0},
                 {b.first, b.second, z0},
                 {b.first, b.second, z1},
                 {a.first, a.second, z1}},
                uvPerUnit);
    }
}

// `l` must be the low corner and `h` the high one; otherwise the faces turn inward.
void MeshBuilder::box(Float3 l, Float3 h, float uvPerUnit) {
    prism({{l.x, l.y}, {h.x, l.y}, {h.x, h.y}, {l.x, h.y}}, l.z, h.z, uvPerUnit);
}

// Only the normals are renormalized; positions are used exactly as `position` returns them.
void MeshBuilder::transformFrom(int from, const std::function<Float3(Float3)>& position,
                                const std::function<Float3(Float3)>& normal) {
    for (size_t i = static_cast<size_t>(from); i < vertexRecords.size(); ++i) {
        CmshWriter::VertexRecord& v = vertexRecords[i];
        Float3 p = position({v.x, v.y, v.z});
        Float3 n = normalized(normal({v.nx, v.ny, v.nz}));
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
}

void MeshBuilder::bendNormalsFrom(int from,
                                  const std::function<Float3(Float3 position, Float3 normal)>& f) {
    for (size_t i = static_cast<size_t>(from); i < vertexRecords.size(); ++i) {
        CmshWriter::VertexRecord& v = vertexRecords[i];
        Float3 n = normalized(f({v.x, v.y, v.z}, {v.nx, v.ny, v.nz}));
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
}

// The normals are not renormalized. A later transformFrom or bendNormalsFrom over these vertices
// would shrink them back to unit length.
void MeshBuilder::scaleNormalsFrom(int from, float factor) {
    for (size_t i = static_cast<size_t>(from); i < vertexRecords.size(); ++i) {
        CmshWriter::VertexRecord& v = vertexRecords[i];
        v.nx *= factor, v.ny *= factor, v.nz *= factor;
    }
}

// Flips every triangle in every material but leaves the normals as they are.
void MeshBuilder::reverseWinding() {
    for (size_t i = 0; i + 2 < triangleIndices.size(); i += 3)
        std::swap(triangleIndices[i + 1], triangleIndices[i + 2]);
}

// Scales positions only; normals and texture coordinates are left unchanged.
void MeshBuilder::scaleAll(float factor) {
    for (CmshWriter::VertexRecord& v : vertexRecords) {
        v.x *= factor;
        v.y *= factor;
        v.z *= factor;
    }
}

// Counts are gaps between starts. With materials starting at triangles 0 and 40 out of 100, the
// counts are 40 and 60.
CmshWriter MeshBuilder::writer() const {
    CmshWriter w;
    const int triangleCount = static_cast<int>(triangleIndices.size() / 3);
    for (size_t m = 0; m < materialRecords.size(); ++m) {
        int endTriangle =
            m + 1 < materialRecords.size() ? materialRecords[m + 1].firstTriangle : triangleCount;
        int endVertex =
            m + 1 < materialRecords.size() ? materialRecords[m + 1].firstVertex : vertexCount();
        w.addMaterial(materialRecords[m].firstTriangle,
                      endTriangle - materialRecords[m].firstTriangle,
                      materialRecords[m].firstVertex, endVertex - materialRecords[m].firstVertex,
                      materialRecords[m].texture);
    }
    for (const auto& v : vertexRecords) w.addVertex(v);
    for (size_t i = 0; i + 2 < triangleIndices.size(); i += 3)
        w.addTriangle(triangleIndices[i], triangleIndices[i + 1], triangleIndices[i + 2]);
    return w;
}
