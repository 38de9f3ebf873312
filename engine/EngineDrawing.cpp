// Buffers and drawing: creating vertex and index buffers, making them current,
// the indexed, strip and immediate draws, and the texture stages.
#include <GL/glew.h>

#include <cassert>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/IndexBuffer.h"
#include "engine/PackedColour.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"

namespace {

// base + bytes as a GL array address. For a buffer object the base is null and
// the result is an offset inside the bound buffer, so no pointer arithmetic on
// null is done.
const void* arrayAddress(const uint8_t* base, uintptr_t bytes) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + bytes);
}

}  // namespace

IndexBuffer* Engine::createIndexBuffer(bool systemMemory, int count) {
    IndexBuffer* buffer = new IndexBuffer(systemMemory, count);
    indexBuffers.push_back(buffer);
    return buffer;
}

VertexBuffer* Engine::createVertexBuffer(bool systemMemory, int count) {
    VertexBuffer* buffer = new VertexBuffer(systemMemory, count);
    vertexBuffers.push_back(buffer);
    return buffer;
}

void Engine::setVertexBuffer(VertexBuffer* buffer) {
    assert(buffer && "setVertexBuffer needs a buffer");
    if (!buffer) return;
    if (!buffer->isSystemMemory()) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer->getBufferName());
        vertexBase = nullptr;
    } else {
        vertexBase = static_cast<const uint8_t*>(buffer->lock());
        if (extendedFeatures)
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);  // addresses are client memory
    }
    constexpr GLsizei stride = sizeof(Vertex);
    // The colour array is switched on and off by the blend states, not here.
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, arrayAddress(vertexBase, 24));
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, arrayAddress(vertexBase, 0));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, arrayAddress(vertexBase, 12));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    // Unit 0 reads coordinate set 0 and unit 1 set 1; one unit without the
    // extended path.
    int stage = currentStage;
    int units = extendedFeatures ? 2 : 1;
    for (int i = 0; i < units; ++i) {
        setTextureStage(i);
        glTexCoordPointer(2, GL_FLOAT, stride, arrayAddress(vertexBase, 28 + 8 * i));
    }
    setTextureStage(stage);
}

void Engine::setIndexBuffer(IndexBuffer* buffer) {
    assert(buffer && "setIndexBuffer needs a buffer");
    if (!buffer) return;
    if (!buffer->isSystemMemory()) {
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer->getBufferName());
        indexBase = nullptr;
    } else {
        indexBase = reinterpret_cast<const uint8_t*>(buffer->lock());
        if (extendedFeatures) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
}

int Engine::getTextureStage() { return currentStage; }

void Engine::setTextureStage(int stage) {
    currentStage = stage;
    if (extendedFeatures) {
        glActiveTextureARB(GL_TEXTURE0_ARB + stage);
        glClientActiveTextureARB(GL_TEXTURE0_ARB + stage);
    }
}

void Engine::drawIndexedLines(int, int, int firstIndex, int indexCount) {
    glDrawElements(GL_LINES, indexCount, GL_UNSIGNED_INT,
                   arrayAddress(indexBase, 4 * static_cast<uintptr_t>(firstIndex)));
    primitiveCount += indexCount;
}

void Engine::drawIndexedTriangles(int, int, int firstIndex, int indexCount) {
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   arrayAddress(indexBase, 4 * static_cast<uintptr_t>(firstIndex)));
    primitiveCount += indexCount;
}

void Engine::drawLineStrip(int firstVertex, int vertexCount) {
    glDrawArrays(GL_LINE_STRIP, firstVertex, vertexCount);
    if (vertexCount > 1) primitiveCount += vertexCount - 1;  // one per line segment
}

void Engine::drawTriangleStrip(int firstVertex, int vertexCount) {
    glDrawArrays(GL_TRIANGLE_STRIP, firstVertex, vertexCount);
    if (vertexCount > 2) primitiveCount += vertexCount - 2;  // one per triangle
}

void Engine::drawImmediate(unsigned primitive, const Vertex* v, int count) {
    glBegin(primitive);
    for (int i = 0; i < count; ++i) {
        // Immediate draws read the colour word as 0xAARRGGBB and drop alpha.
        glColor3f(redOf(v[i].colour), greenOf(v[i].colour), blueOf(v[i].colour));
        glNormal3f(v[i].nx, v[i].ny, v[i].nz);
        if (extendedFeatures) {
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, v[i].u0, v[i].v0);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, v[i].u1, v[i].v1);
        } else {
            glTexCoord2f(v[i].u0, v[i].v0);
        }
        glVertex3f(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
    primitiveCount += 1;
}

void Engine::drawLine(const Vertex* v) { drawImmediate(GL_LINES, v, 2); }

void Engine::drawTriangle(const Vertex* v) { drawImmediate(GL_TRIANGLES, v, 3); }
