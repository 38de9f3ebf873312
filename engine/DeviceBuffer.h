// Common base of the engine's vertex and index buffers: elements kept in system
// memory, mirrored into a GL buffer object when the extended path is in use.
#pragma once

class DeviceBuffer {
public:
    virtual ~DeviceBuffer() = default;
    virtual bool isSystemMemory() = 0;
    virtual int getCount() = 0;
    virtual void* lock() = 0;   // the element storage, for writing
    virtual void unlock() = 0;  // uploads the storage to the buffer object
};
