// Material: per-stage textures and render-state values of one triangle run.
#include "geometry/Material.h"

#include <cassert>

#include "engine/EngineConstants.h"

namespace {

// Only stages 0 and 1 exist; every per-stage array in Material has two slots.
bool validStage(int stage) { return stage == 0 || stage == 1; }

}  // namespace

int Material::stateFor(int stage, int type) const {
    assert(validStage(stage));
    // The assert vanishes under NDEBUG, so this check still keeps a bad stage out of the
    // two-element arrays and answers neutral.
    if (!validStage(stage)) return RenderState::neutral;
    if (type == RenderState::blend) return blendState[stage];
    if (type == RenderState::texturing) return textureState[stage];
    return RenderState::neutral;
}

// A texture on stage 1 alone still gives 0, so Mesh::draw sets up and draws only stage 0.
int Material::lastStage() const { return textures[0] && textures[1] ? 1 : 0; }

void Material::setRange(int first, int count, int firstVert, int vertCount) {
    firstIndex = first;
    indexCount = count;
    firstVertex = firstVert;
    vertexCount = vertCount;
}

void Material::setStageState(int stage, int type, int value) {
    assert(validStage(stage));
    if (!validStage(stage)) return;
    // Any other state type is ignored without error.
    if (type == RenderState::blend)
        blendState[stage] = value;
    else if (type == RenderState::texturing)
        textureState[stage] = value;
}

void Material::setStageTexture(int stage, Texture* texture, const std::string& name) {
    assert(validStage(stage));
    if (!validStage(stage)) return;
    textures[stage] = texture;
    textureNames[stage] = name;
}
