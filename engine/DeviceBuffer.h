// Common base of the engine's vertex and index buffers: elements kept in system
// memory, mirrored into a GL buffer object when the extended path is in use.
#pragma once

#include <cstddef>

class DeviceBuffer {
public:
    virtual ~DeviceBuffer() = default;
    virtual bool isSystemMemory() { return systemMemory; }
    virtual int getCount() { return count; }
    virtual void* lock() = 0;   // the element storage, for writing
    virtual void unlock() = 0;  // uploads the storage to the buffer object

    unsigned getBufferName() const { return bufferName; }

protected:
    // Decides the path (system memory whenever the engine's extended features
    // are off) and, for a buffer object, creates its GL name.
    DeviceBuffer(bool systemMemory, int count);
    // Uploads count elements of elementSize bytes through the array binding
    // point; index buffers are bound as element arrays only when drawn.
    void upload(const void* storage, size_t elementSize);
    void deleteBufferObject();

    bool systemMemory;
    unsigned bufferName = 0;
    int count;
};
