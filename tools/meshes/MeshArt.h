// The show's meshes, each shaped and sized for the effect that draws it, and
// wound so that its outside survives that effect's face culling.
#pragma once

#include <string>
#include <vector>

#include "tools/meshes/MeshBuilder.h"

struct NamedMesh {
    std::string name;
    MeshBuilder mesh;
};

// Every mesh the effects load, under its file name.
std::vector<NamedMesh> buildShowMeshes();
