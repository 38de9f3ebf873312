// Vertex buffers: storage in system memory, mirrored into a GL buffer object
// on the extended path.
#include "engine/VertexBuffer.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Vertex.h"

VertexBuffer::VertexBuffer(bool systemMemory, int count)
    : systemMemory(systemMemory), count(std::max(count, 0))
{
    Engine* engine = currentEngine();
    if (!engine || !engine->getExtendedFeatures())
        this->systemMemory = true;
    if (!this->systemMemory)
        glGenBuffersARB(1, &bufferName);
    // Every vertex starts opaque white; the other fields start at zero.
    Vertex* vertices = new Vertex[this->count]();
    for (int i = 0; i < this->count; ++i)
        vertices[i].color = 0xFFFFFFFFu;
    storage = reinterpret_cast<uint8_t*>(vertices);
}

VertexBuffer::~VertexBuffer()
{
    delete[] reinterpret_cast<Vertex*>(storage);
    if (!systemMemory)
        glDeleteBuffersARB(1, &bufferName);
    if (Engine* engine = currentEngine())
        engine->releaseVertexBuffer(this);
}

void* VertexBuffer::lock()
{
    return storage;
}

void VertexBuffer::unlock()
{
    if (systemMemory)
        return;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, bufferName);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(count) * sizeof(Vertex),
                    storage, GL_STATIC_DRAW_ARB);
}
