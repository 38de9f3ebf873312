// Reads regular files below a base folder, whole, in one read, after checking
// their size against the limit.
#include "resources/DirectoryFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resources/FileData.h"

DirectoryFileSystem::DirectoryFileSystem() : baseDirectoryPath(".") {}

DirectoryFileSystem::DirectoryFileSystem(const std::string& basePath)
    : baseDirectoryPath(basePath.empty() ? "." : basePath) {}

FileData* DirectoryFileSystem::read(const char* name) {
    forgetRefusal();
    if (!name) return nullptr;
    const std::string path = baseDirectoryPath + "/" + name;
    // Only regular files are read: a folder has no size worth trusting, and
    // opening a named pipe or a device could block for ever. The type is
    // checked before opening, and again on what was opened (without blocking)
    // in case the path changed in between.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(descriptor, F_SETFL, 0) != 0) {
        close(descriptor);
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "rb");
    if (!file) {
        close(descriptor);
        return nullptr;
    }
    // The size of what was opened decides, before anything is allocated; a
    // file that grows meanwhile is read up to that size.
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (info.st_size < 0 || refuseSize(name, size) || size > UINT32_MAX) {
        std::fclose(file);
        return nullptr;
    }

    const size_t length = static_cast<size_t>(size);
    void* buffer = std::malloc(length ? length : 1);
    const bool complete = buffer && std::fread(buffer, 1, length, file) == length;
    std::fclose(file);
    FileData* result =
        complete ? new FileData(name, buffer, static_cast<uint32_t>(length)) : nullptr;
    std::free(buffer);
    return result;
}
