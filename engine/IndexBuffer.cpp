// Index buffers of unsigned 32-bit indices, in system memory or mirrored into
// a GL buffer object on the extended path.
#include "engine/IndexBuffer.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/Engine.h"

IndexBuffer::IndexBuffer(bool systemMemory, int count)
    : systemMemory(systemMemory), count(std::max(count, 0))
{
    Engine* engine = currentEngine();
    if (!engine || !engine->getExtendedFeatures())
        this->systemMemory = true;
    if (!this->systemMemory)
        glGenBuffersARB(1, &bufferName);
    storage = new uint32_t[this->count]();
}

IndexBuffer::~IndexBuffer()
{
    delete[] storage;
    if (!systemMemory)
        glDeleteBuffersARB(1, &bufferName);
    if (Engine* engine = currentEngine())
        engine->releaseIndexBuffer(this);
}

void* IndexBuffer::lock()
{
    return storage;
}

void IndexBuffer::unlock()
{
    if (systemMemory)
        return;
    // Uploaded through the array binding point; bound as an element array
    // only when drawn.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, bufferName);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB,
                    static_cast<GLsizeiptrARB>(count) * sizeof(uint32_t), storage,
                    GL_STATIC_DRAW_ARB);
}
