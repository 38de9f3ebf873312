// Mesh: materials over one engine vertex buffer and one index buffer, the
// bounds of its vertices, and drawing through the current engine.
#include "geometry/Mesh.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"

Mesh::~Mesh() {
    for (Material* material : materials) delete material;
}

Material* Mesh::addMaterial() {
    materials.push_back(new Material);
    return materials.back();
}

void Mesh::attachVertexBuffer(VertexBuffer* buffer) {
    vertexBuffer = buffer;
    boundsMin = Vec3();
    boundsMax = Vec3();
    if (buffer && buffer->getCount() > 0) {
        const Vertex* v = static_cast<const Vertex*>(buffer->lock());
        const int count = buffer->getCount();
        boundsMin = {v[0].x, v[0].y, v[0].z};
        boundsMax = boundsMin;
        for (int i = 1; i < count; ++i) {
            boundsMin.x = std::min(boundsMin.x, v[i].x);
            boundsMin.y = std::min(boundsMin.y, v[i].y);
            boundsMin.z = std::min(boundsMin.z, v[i].z);
            boundsMax.x = std::max(boundsMax.x, v[i].x);
            boundsMax.y = std::max(boundsMax.y, v[i].y);
            boundsMax.z = std::max(boundsMax.z, v[i].z);
        }
        buffer->unlock();
    }
    size = {boundsMax.x - boundsMin.x, boundsMax.y - boundsMin.y, boundsMax.z - boundsMin.z};
}

void Mesh::attachIndexBuffer(IndexBuffer* buffer) { indexBuffer = buffer; }

void Mesh::draw() {
    // A mesh without geometry (an empty file) draws nothing.
    Engine* engine = currentEngine();
    if (!engine || !vertexBuffer || !indexBuffer) return;

    engine->pushRenderStates();
    engine->setVertexBuffer(vertexBuffer);
    engine->setIndexBuffer(indexBuffer);
    for (const Material* material : materials) {
        const int last = material->lastStage();
        for (int stage = 0; stage <= last; ++stage) {
            // A stage without a texture switches texturing off. Its own state
            // would switch it on again when setTexture(null) flushes it, and
            // the unit would sample whatever texture it last had bound.
            const bool textured = material->textures[stage] != nullptr;
            engine->setTextureStage(stage);
            engine->setRenderState(RenderState::texturing, textured ? material->textureState[stage]
                                                                    : RenderState::texturingOff);
            engine->setRenderState(RenderState::blend, material->blendState[stage]);
            engine->setTexture(material->textures[stage]);
        }
        engine->drawIndexedTriangles(material->firstVertex, material->vertexCount,
                                     material->firstIndex, material->indexCount);
        for (int stage = 0; stage <= last; ++stage) {
            engine->setTextureStage(stage);
            engine->setTexture(nullptr);
        }
    }
    engine->popRenderStates();
}
