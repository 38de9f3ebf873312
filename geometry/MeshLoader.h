// The mesh loaders: one stateless object per format, used once on a file held
// in memory. loadMesh (Mesh.h) picks the loader by the file's extension.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class FileData;
class Mesh;
class Texture;

class MeshLoader {
public:
    virtual ~MeshLoader() = default;
    // Builds a mesh from the file's bytes; null when the file is rejected, in
    // which case nothing the loader created is left behind. systemMemory is
    // handed unchanged to the engine's createVertexBuffer and createIndexBuffer.
    virtual Mesh* load(const FileData* file, bool systemMemory) = 0;

protected:
    // True when the run [first, first + count) lies inside [0, total).
    static bool rangeFits(int64_t first, int64_t count, int64_t total);
    // Destroys a mesh that is being rejected together with the engine buffers
    // and textures made for it (each shared texture once).
    static void discard(Mesh* mesh);
    // The textures one load has made, by file name: a file that many
    // materials name is loaded (or reported) once for the mesh.
    using LoadedTextures = std::map<std::string, Texture*>;
    // Loads a material's texture file the way every mesh texture is loaded:
    // mipmapped and opaque. Null when it cannot be read or decoded.
    static Texture* loadMaterialTexture(const std::string& fileName, LoadedTextures& loaded);
};

// Chooses the loader for an upper-cased extension: "CMSH" or "MSH"; null for
// any other. The caller deletes it.
MeshLoader* createMeshLoader(const char* extension);
