// Writes the seed corpus of a mesh fuzz target into a folder: CMSH files made
// by the CMSH writer (`cmsh`) or XML mesh documents (`xml`).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/meshes/CmshWriter.h"

namespace {

// Returns the stream's state after the write, so a file that could not be opened or a write that
// failed both yield false.
bool save(const std::string& path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    return bool(out);
}

// Builds a cube with corners at -1 and 1 on each axis and twelve triangles, each naming corners 0
// to 7. Only the first of its two materials names a texture. Each vertex reuses its position as
// its normal and maps the position to texture coordinates with c * 0.5 + 0.5, so x = -1 gives u =
// 0 and x = 1 gives u = 1.
CmshWriter cube() {
    static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int triangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                         {0, 1, 5}, {0, 5, 4}, {3, 6, 2}, {3, 7, 6},
                                         {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    CmshWriter w;
    w.addMaterial(0, 6, 0, 8, "side.jpg");
    w.addMaterial(6, 6, 0, 8);
    for (const auto& c : corners)
        w.addVertex(c[0], c[1], c[2], c[0], c[1], c[2], CmshWriter::colourWord(255, 128, 0),
                    c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f);
    for (const auto& t : triangles) w.addTriangle(t[0], t[1], t[2]);
    return w;
}

// Builds a four-vertex square of two triangles and two materials. Material m starts at triangle m
// with a count of 1, so material 0 owns triangle 0 and material 1 owns triangle 1, and only
// material 0 has a texture. With shuffled set, material 1 is written before material 0, which
// gives the loader a document whose material index attributes are out of order.
std::string xmlMesh(bool shuffled) {
    std::string text = "<?xml version=\"1.0\"?><mesh><materials count=\"2\">";
    const int order[2] = {shuffled ? 1 : 0, shuffled ? 0 : 1};
    for (int m : order) {
        text += "<material index=\"" + std::to_string(m) + "\"><triangle start=\"" +
                std::to_string(m) + "\" count=\"1\"/><vertex start=\"0\" count=\"4\"/>" +
                (m == 0 ? "<texture filename=\"wall.png\"/>" : "") + "</material>";
    }
    text += "</materials><vertices count=\"4\">";
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The green channel steps 0, 60, 120, 180 across the four vertices. std::to_string writes the
    // float corners in fixed form with six decimals.
    for (int i = 0; i < 4; ++i) {
        text += "<vertice index=\"" + std::to_string(i) + "\"><position x=\"" +
                std::to_string(corners[i][0]) + "\" y=\"" + std::to_string(corners[i][1]) +
                "\" z=\"0\"/><normal x=\"0\" y=\"0\" z=\"1\"/><color r=\"255\" g=\"" +
                std::to_string(60 * i) + "\" b=\"0\"/><texel u=\"" + std::to_string(corners[i][0]) +
                "\" v=\"" + std::to_string(corners[i][1]) + "\"/></vertice>";
    }
    text +=
        "</vertices><triangles count=\"2\">"
        "<triangle index=\"0\"><vertices vert1=\"0\" vert2=\"1\" vert3=\"2\"/></triangle>"
        "<triangle index=\"1\"><vertices vert1=\"0\" vert2=\"2\" vert3=\"3\"/></triangle>"
        "</triangles></mesh>";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // kind stays empty unless there are exactly two arguments, so a wrong argument count also ends
    // in the usage message and exit code 2.
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "cmsh" && kind != "xml") {
        std::fprintf(stderr, "usage: %s cmsh|xml folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    bool ok = true;

    if (kind == "cmsh") {
        std::vector<std::pair<std::string, CmshWriter>> meshes;
        meshes.emplace_back("cube", cube());
        // Each variant is a copy of the writer that cube() returns and is changed afterwards, so
        // the plain "cube" seed already stored in meshes keeps its own settings.
        CmshWriter padded = cube();
        padded.setMaterialRecordSize(64);
        padded.setVertexRecordSize(40);
        padded.setTriangleRecordSize(16);
        meshes.emplace_back("padded", padded);
        CmshWriter empty;
        // A single material with all-zero counts and no vertices or triangles at all.
        empty.addMaterial(0, 0, 0, 0, "none.png");
        meshes.emplace_back("empty", empty);
        CmshWriter tight = cube();
        tight.setMaterialRecordSize(17);
        meshes.emplace_back("tight", tight);
        // ok collects every result, so one failed write still lets the remaining seeds be written,
        // but the exit code becomes 1.
        for (const auto& [name, writer] : meshes) {
            const std::vector<uint8_t> bytes = writer.bytes();
            ok &= save(folder + "/" + name + ".cmsh", bytes.data(), bytes.size());
        }
        return ok ? 0 : 1;
    }

    // The third document has one material with zero triangles and no vertices or triangles
    // sections.
    const std::string documents[] = {
        xmlMesh(false),
        xmlMesh(true),
        "<mesh><materials count=\"1\"><material index=\"0\"><triangle start=\"0\" count=\"0\"/>"
        "</material></materials></mesh>",
    };
    int n = 0;
    // The files are named doc0.msh, doc1.msh and doc2.msh, in the order of the array.
    for (const std::string& text : documents)
        ok &= save(folder + "/doc" + std::to_string(n++) + ".msh", text.data(), text.size());
    return ok ? 0 : 1;
}
