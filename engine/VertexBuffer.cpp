// Vertex buffers: storage in system memory, mirrored into a GL buffer object
// on the extended path.
#include "engine/VertexBuffer.h"

#include "engine/Engine.h"
#include "engine/Vertex.h"

VertexBuffer::VertexBuffer(bool systemMemory, int count) : DeviceBuffer(systemMemory, count) {
    // Every vertex starts opaque white; the other fields start at zero.
    Vertex* vertices = new Vertex[this->count]();
    for (int i = 0; i < this->count; ++i) vertices[i].colour = 0xFFFFFFFFu;
    storage = reinterpret_cast<uint8_t*>(vertices);
}

VertexBuffer::~VertexBuffer() {
    delete[] reinterpret_cast<Vertex*>(storage);
    deleteBufferObject();
    if (Engine* engine = currentEngine()) engine->releaseVertexBuffer(this);
}

void* VertexBuffer::lock() { return storage; }

void VertexBuffer::unlock() { upload(storage, sizeof(Vertex)); }
