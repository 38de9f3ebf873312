// Reads regular files below a base folder, whole, in one read, after checking
// their size against the limit.
#include "resources/DirectoryFileSystem.h"

#include <cstdint>
#include <cstdlib>

#include "resources/FileData.h"
#include "resources/RegularFile.h"

DirectoryFileSystem::DirectoryFileSystem() : baseDirectoryPath(".") {}

DirectoryFileSystem::DirectoryFileSystem(const std::string& basePath)
    : baseDirectoryPath(basePath.empty() ? "." : basePath) {}

FileData* DirectoryFileSystem::read(const char* name) {
    forgetRefusal();
    if (!name) return nullptr;
    // Only regular files are read: a folder has no size worth trusting, and
    // opening a named pipe or a device could block for ever.
    RegularFile file(baseDirectoryPath + "/" + name);
    if (!file.isOpen()) return nullptr;
    // The size of what was opened decides, before anything is allocated; a
    // file that grows meanwhile is read up to that size.
    const uint64_t size = file.size();
    if (refuseSize(name, size) || size > UINT32_MAX) return nullptr;
    const size_t length = static_cast<size_t>(size);
    void* buffer = std::malloc(length ? length : 1);
    FileData* result = buffer && file.readAll(buffer)
                           ? new FileData(name, buffer, static_cast<uint32_t>(length))
                           : nullptr;
    std::free(buffer);
    return result;
}
