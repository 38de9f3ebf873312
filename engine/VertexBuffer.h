// A buffer of Vertex elements, owned by the engine's vertex-buffer list.
#pragma once

#include <cstdint>

#include "engine/DeviceBuffer.h"

struct Vertex;

class VertexBuffer : public DeviceBuffer {
public:
    VertexBuffer(bool systemMemory, int count);
    ~VertexBuffer() override;
    void* lock() override;
    void unlock() override;

    Vertex* vertices() { return reinterpret_cast<Vertex*>(storage); }

private:
    uint8_t* storage = nullptr;
};
