// Reader of the XML mesh format: "materials", "vertices" and "triangles" list
// elements whose children fill the slots named by their "index" attributes.
#pragma once

#include "geometry/MeshLoader.h"

class XmlMeshLoader : public MeshLoader {
public:
    // Null when the text holds no root element, a count is negative or larger
    // than the file could describe, a triangle names a missing vertex, or a
    // material's run leaves the index buffer. A missing list counts as empty.
    Mesh* load(const FileData* file, bool systemMemory) override;
};
