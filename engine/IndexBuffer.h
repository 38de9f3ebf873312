// A buffer of unsigned 32-bit indices, owned by the engine's index-buffer list.
#pragma once

#include <cstdint>

#include "engine/DeviceBuffer.h"

class IndexBuffer : public DeviceBuffer {
public:
    IndexBuffer(bool systemMemory, int count);
    ~IndexBuffer() override;
    void* lock() override;
    void unlock() override;

    uint32_t* indices() { return storage; }

private:
    uint32_t* storage = nullptr;
};
