// Index buffers of unsigned 32-bit indices, in system memory or mirrored into
// a GL buffer object on the extended path.
#include "engine/IndexBuffer.h"

#include "engine/Engine.h"

IndexBuffer::IndexBuffer(bool systemMemory, int count) : DeviceBuffer(systemMemory, count) {
    storage = new uint32_t[this->count]();
}

IndexBuffer::~IndexBuffer() {
    delete[] storage;
    deleteBufferObject();
    if (Engine* engine = currentEngine()) engine->releaseIndexBuffer(this);
}

void* IndexBuffer::lock() { return storage; }

void IndexBuffer::unlock() { upload(storage, sizeof(uint32_t)); }
