// The buffer-object half shared by vertex and index buffers.
#include "engine/DeviceBuffer.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/Engine.h"

DeviceBuffer::DeviceBuffer(bool systemMemory, int count)
    : systemMemory(systemMemory), count(std::max(count, 0)) {
    Engine* engine = currentEngine();
    // Without an engine or its extended features, a requested buffer object falls back to system
    // memory; a negative count was clamped to 0 above.
    if (!engine || !engine->getExtendedFeatures()) this->systemMemory = true;
    if (!this->systemMemory) glGenBuffersARB(1, &bufferName);
}

void DeviceBuffer::upload(const void* storage, size_t elementSize) {
    if (systemMemory) return;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, bufferName);
    // Byte size is count times elementSize, e.g. 100 elements of 32 bytes upload 3200 bytes.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(count * elementSize), storage,
                    GL_STATIC_DRAW_ARB);
}

void DeviceBuffer::deleteBufferObject() {
    if (!systemMemory && bufferName) glDeleteBuffersARB(1, &bufferName);
    // Zeroing the name makes a second call do nothing.
    bufferName = 0;
}
