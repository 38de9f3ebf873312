// Loader selection and the helpers the two mesh loaders share.
#include "geometry/MeshLoader.h"

#include <cstdio>
#include <cstring>

#include "engine/IndexBuffer.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"
#include "geometry/CmshMeshLoader.h"
#include "geometry/Mesh.h"
#include "geometry/XmlMeshLoader.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"

bool MeshLoader::rangeFits(int64_t first, int64_t count, int64_t total) {
    return first >= 0 && count >= 0 && first + count <= total;
}

void MeshLoader::discard(Mesh* mesh) {
    if (!mesh) return;
    // Buffers and textures unlist themselves from the engine when destroyed.
    delete mesh->vertexBuffer;
    delete mesh->indexBuffer;
    for (Material* material : mesh->materials) {
        if (material->textures[1] != material->textures[0]) delete material->textures[1];
        delete material->textures[0];
        material->textures[0] = material->textures[1] = nullptr;
    }
    delete mesh;
}

Texture* MeshLoader::loadMaterialTexture(const char* fileName) {
    return loadTexture(false, fileName, true);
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
    MeshLoader* loader = createMeshLoader(file->extension().c_str());
    if (!loader) {
        std::fprintf(stderr, "mesh: unknown format \"%s\"\n", fileName);
    } else {
        mesh = loader->load(file, false);
        delete loader;
        if (!mesh) std::fprintf(stderr, "mesh: cannot load \"%s\"\n", fileName);
    }
    delete file;
    return mesh;
}
