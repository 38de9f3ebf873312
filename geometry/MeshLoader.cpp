// Loader selection and the helpers the two mesh loaders share.
#include "geometry/MeshLoader.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"
#include "geometry/CmshMeshLoader.h"
#include "geometry/Mesh.h"
#include "geometry/XmlMeshLoader.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"

bool MeshLoader::rangeFits(int64_t first, int64_t count, int64_t total) {
    // Summed in 64 bits, so int-sized inputs cannot overflow; an empty run at the end fits (first
    // 5, count 0, total 5), while first 4, count 2, total 5 does not.
    return first >= 0 && count >= 0 && first + count <= total;
}

void MeshLoader::discard(Mesh* mesh) {
    if (!mesh) return;
    // Buffers and textures unlist themselves from the engine when destroyed.
    delete mesh->vertexBuffer;
    delete mesh->indexBuffer;
    // A set, so a texture shared by several materials is deleted once; a null slot joins it too,
    // and deleting null does nothing.
    std::set<Texture*> textures;
    for (Material* material : mesh->materials) {
        textures.insert(material->textures[0]);
        textures.insert(material->textures[1]);
        material->textures[0] = material->textures[1] = nullptr;
    }
    for (Texture* texture : textures) delete texture;
    delete mesh;
}

Texture* MeshLoader::loadMaterialTexture(const std::string& fileName, LoadedTextures& loaded) {
    const auto found = loaded.find(fileName);
    if (found != loaded.end()) return found->second;
    Texture* texture = loadTexture(false, fileName.c_str(), true);
    // Null results are cached as well, so a file that fails is tried only once per load.
    loaded.emplace(fileName, texture);
    return texture;
}

MeshLoader* createMeshLoader(const char* extension) {
    if (std::strcmp(extension, "CMSH") == 0) return new CmshMeshLoader;
    if (std::strcmp(extension, "MSH") == 0) return new XmlMeshLoader;
    return nullptr;
}

Mesh* loadMesh(const char* fileName) {
    FileData* file = readFile(fileName);
    if (!file) {
        reportMissingFile("mesh", fileName);
        return nullptr;
    }
    Mesh* mesh = nullptr;
    // createMeshLoader compares exactly against the upper-case names.
    MeshLoader* loader = createMeshLoader(file->extension().c_str());
    if (!loader) {
        std::fprintf(stderr, "mesh: unknown format \"%s\"\n", fileName);
    } else {
        // false goes unchanged to the engine's vertex and index buffer creation.
        mesh = loader->load(file, false);
        delete loader;
        if (!mesh) std::fprintf(stderr, "mesh: cannot load \"%s\"\n", fileName);
    }
    // The loader and file are freed on each path once load has returned, whether or not a mesh
    // came back.
    delete file;
    return mesh;
}
