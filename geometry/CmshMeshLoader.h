// Reader of the binary CMSH mesh format: a 28-byte header, then material,
// vertex and triangle records of the sizes the header states.
#pragma once

#include "geometry/MeshLoader.h"

class CmshMeshLoader : public MeshLoader {
public:
    // Null for a file of another version, or one whose header, counts, record
    // sizes, triangle indices or material ranges do not fit its bytes and each
    // other. Checks everything before creating anything.
    Mesh* load(const FileData* file, bool systemMemory) override;
};
