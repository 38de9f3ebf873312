// XML mesh reader over the document model. Elements whose "index" lies outside
// their list's count are skipped, slots no element fills stay zero (white for
// the colour), and indices and material runs are checked before the mesh is
// returned, so a loaded mesh never draws outside its buffers.
#include "geometry/XmlMeshLoader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "resources/FileData.h"
#include "resources/XmlDocument.h"

namespace {

int intAttribute(const XmlNode* node, const char* name) {
    const XmlAttribute* attribute = node ? node->findAttribute(name) : nullptr;
    return attribute ? attribute->asInt() : 0;
}

float floatAttribute(const XmlNode* node, const char* name) {
    const XmlAttribute* attribute = node ? node->findAttribute(name) : nullptr;
    return attribute ? static_cast<float>(attribute->asFloat()) : 0.0f;
}

const XmlNode* element(const XmlNode* node, const char* name) {
    return node ? node->findElement(name) : nullptr;
}

uint32_t colourChannel(int value) { return uint32_t(std::clamp(value, 0, 255)); }

// The direct children of `list` named `name`, in document order.
std::vector<const XmlNode*> childrenNamed(const XmlNode* list, const char* name) {
    std::vector<const XmlNode*> found;
    if (!list) return found;
    for (int i = 0; i < list->childCount(); ++i) {
        const XmlNode* child = list->childAt(i);
        if (child && child->name() == name) found.push_back(child);
    }
    return found;
}

}  // namespace

Mesh* XmlMeshLoader::load(const FileData* file, bool systemMemory) {
    if (!file) return nullptr;
    XmlDocument* document = parseXmlDocument(file);
    const XmlNode* root = document ? document->root() : nullptr;
    if (!root) {
        delete document;
        return nullptr;
    }

    const XmlNode* materialList = root->findElement("materials");
    const XmlNode* vertexList = root->findElement("vertices");
    const XmlNode* triangleList = root->findElement("triangles");
    const int materialCount = intAttribute(materialList, "count");
    const int vertexCount = intAttribute(vertexList, "count");
    const int triangleCount = intAttribute(triangleList, "count");

    // Every slot costs buffer memory whether or not an element fills it, so a
    // count is bounded by the text: a vertex or triangle takes far more than
    // one byte to write down.
    const int64_t limit = file->size();
    if (materialCount < 0 || vertexCount < 0 || triangleCount < 0 || vertexCount > limit ||
        triangleCount > limit || int64_t(triangleCount) * 3 > INT32_MAX) {
        delete document;
        return nullptr;
    }
    const bool hasGeometry = vertexCount > 0 && triangleCount > 0;

    // Materials enter the mesh sorted by "index"; equal indices keep document
    // order, and an index outside 0 .. count - 1 never loads.
    std::vector<const XmlNode*> materials = childrenNamed(materialList, "material");
    std::vector<std::pair<int, const XmlNode*>> ordered;
    for (const XmlNode* m : materials) {
        const int index = intAttribute(m, "index");
        if (index >= 0 && index < materialCount) ordered.emplace_back(index, m);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    struct Range {
        int64_t firstTriangle, triangleCount;
        int firstVertex, vertexCount;
    };
    std::vector<Range> ranges;
    for (const auto& entry : ordered) {
        const XmlNode* triangle = element(entry.second, "triangle");
        const XmlNode* vertex = element(entry.second, "vertex");
        ranges.push_back({intAttribute(triangle, "start"), intAttribute(triangle, "count"),
                          intAttribute(vertex, "start"), intAttribute(vertex, "count")});
        if (hasGeometry &&
            !rangeFits(ranges.back().firstTriangle, ranges.back().triangleCount, triangleCount)) {
            delete document;
            return nullptr;
        }
    }

    // Triangles are gathered first so that a bad vertex index rejects the file
    // before anything is created. Unfilled slots stay at vertex 0.
    std::vector<uint32_t> indices;
    if (hasGeometry) {
        indices.assign(size_t(triangleCount) * 3, 0);
        for (const XmlNode* t : childrenNamed(triangleList, "triangle")) {
            const int slot = intAttribute(t, "index");
            if (slot < 0 || slot >= triangleCount) continue;
            const XmlNode* corners = element(t, "vertices");
            const int corner[3] = {intAttribute(corners, "vert1"), intAttribute(corners, "vert2"),
                                   intAttribute(corners, "vert3")};
            for (int k = 0; k < 3; ++k) {
                if (corner[k] < 0 || corner[k] >= vertexCount) {
                    delete document;
                    return nullptr;
                }
                indices[size_t(slot) * 3 + k] = uint32_t(corner[k]);
            }
        }
    }

    Mesh* mesh = new Mesh;
    LoadedTextures loaded;
    for (size_t i = 0; i < ordered.size(); ++i) {
        Material* material = mesh->addMaterial();
        const Range& r = ranges[i];
        // An empty mesh has no index buffer, so its materials' runs are empty.
        material->setRange(hasGeometry ? int(3 * r.firstTriangle) : 0,
                           hasGeometry ? int(3 * r.triangleCount) : 0, r.firstVertex,
                           r.vertexCount);
        material->setStageState(0, RenderState::texturing, RenderState::texturingRepeat);
        if (const XmlNode* texture = element(ordered[i].second, "texture")) {
            const XmlAttribute* fileName = texture->findAttribute("filename");
            const std::string name = fileName ? fileName->value() : std::string();
            if (!name.empty())
                material->setStageTexture(0, loadMaterialTexture(name, loaded), name);
        }
    }
    if (!hasGeometry) {
        delete document;
        return mesh;
    }

    Engine* engine = currentEngine();
    VertexBuffer* vertices =
        engine ? engine->createVertexBuffer(systemMemory, vertexCount) : nullptr;
    if (!vertices) {
        delete document;
        discard(mesh);
        return nullptr;
    }
    Vertex* v = static_cast<Vertex*>(vertices->lock());
    for (int i = 0; i < vertexCount; ++i) {
        v[i] = Vertex{};
        v[i].colour = 0xFFFFFFFFu;  // as a new buffer holds it
    }
    for (const XmlNode* node : childrenNamed(vertexList, "vertice")) {
        const int slot = intAttribute(node, "index");
        if (slot < 0 || slot >= vertexCount) continue;
        Vertex& out = v[slot];
        const XmlNode* position = element(node, "position");
        const XmlNode* normal = element(node, "normal");
        const XmlNode* colour = element(node, "color");
        const XmlNode* texel = element(node, "texel");
        out.x = floatAttribute(position, "x");
        out.y = floatAttribute(position, "y");
        out.z = floatAttribute(position, "z");
        out.nx = floatAttribute(normal, "x");
        out.ny = floatAttribute(normal, "y");
        out.nz = floatAttribute(normal, "z");
        out.colour = colourChannel(intAttribute(colour, "r")) << 16 |
                     colourChannel(intAttribute(colour, "g")) << 8 |
                     colourChannel(intAttribute(colour, "b"));
        out.u0 = floatAttribute(texel, "u");
        out.v0 = floatAttribute(texel, "v");
        out.u1 = 0;
        out.v1 = 0;
    }
    vertices->unlock();
    mesh->attachVertexBuffer(vertices);

    IndexBuffer* indexBuffer = engine->createIndexBuffer(systemMemory, triangleCount * 3);
    if (!indexBuffer) {
        delete document;
        discard(mesh);
        return nullptr;
    }
    std::memcpy(indexBuffer->lock(), indices.data(), indices.size() * sizeof(uint32_t));
    indexBuffer->unlock();
    mesh->attachIndexBuffer(indexBuffer);
    delete document;
    return mesh;
}
