// Reads regular files below a base folder, whole, in one read.
#include "resources/DirectoryFileSystem.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resources/FileData.h"

DirectoryFileSystem::DirectoryFileSystem() : baseDirectoryPath(".") {}

DirectoryFileSystem::DirectoryFileSystem(const std::string& basePath)
    : baseDirectoryPath(basePath.empty() ? "." : basePath) {}

FileData* DirectoryFileSystem::read(const char* name) {
    if (!name) return nullptr;
    const std::string path = baseDirectoryPath + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;

    // fopen happily opens a folder and ftell then reports nonsense; only regular
    // files have a size worth trusting.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || static_cast<unsigned long>(size) > UINT32_MAX ||
        std::fseek(file, 0, SEEK_SET) != 0) {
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
