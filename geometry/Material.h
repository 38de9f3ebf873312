// One run of a mesh's triangles with its per-stage textures and render states.
#pragma once

#include <string>

#include "engine/EngineConstants.h"

class Texture;

class Material {
public:
    virtual ~Material() = default;

    int stateFor(int stage, int type) const;  // blend, texturing, else RenderState::neutral
    int lastStage() const;                    // 1 when both stages have a texture
    void setRange(int firstIndex, int indexCount, int firstVertex, int vertexCount);
    void setStageState(int stage, int type, int value);
    void setStageTexture(int stage, Texture* texture, const std::string& name);

    Texture* textures[2] = {nullptr, nullptr};
    std::string textureNames[2];
    int blendState[2] = {RenderState::blendOff, RenderState::blendOff};
    int textureState[2] = {RenderState::texturingRepeat, RenderState::texturingRepeat};
    int firstIndex = 0;
    int indexCount = 0;
    int firstVertex = 0;
    int vertexCount = 0;
};
