// A buffer of Vertex elements, owned by the engine's vertex-buffer list.
#pragma once

#include <cstdint>

#include "engine/DeviceBuffer.h"

struct Vertex;

class VertexBuffer : public DeviceBuffer {
public:
    VertexBuffer(bool systemMemory, int count);
    ~VertexBuffer() override;
    bool isSystemMemory() override { return systemMemory; }
    int getCount() override { return count; }
    void* lock() override;
    void unlock() override;

    Vertex* vertices() { return reinterpret_cast<Vertex*>(storage); }
    unsigned getBufferName() const { return bufferName; }

private:
    bool systemMemory;
    unsigned bufferName = 0;
    uint8_t* storage = nullptr;
    int count;
};
