// The current-file-system pointer and readFile. A null pointer stands for the
// initial directory file system on the working directory, so the pointer is
// valid (constant-initialised) before any other static constructor runs.
#include "resources/FileSystem.h"

#include <cstdio>

#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"

namespace {

FileSystem* current = nullptr;

FileSystem& initialFileSystem() {
    static DirectoryFileSystem workingDirectory(".");
    return workingDirectory;
}

// Built before main runs, like the other process-wide objects.
const bool initialBuilt = (initialFileSystem(), true);

}  // namespace

FileSystem::~FileSystem() {
    // Deleting the current file system falls back to the working directory
    // rather than leaving a dangling current pointer behind.
    if (current == this) current = nullptr;
}

void setCurrentFileSystem(FileSystem* fileSystem) {
    current = fileSystem == &initialFileSystem() ? nullptr : fileSystem;
}

FileSystem* currentFileSystem() {
    (void)initialBuilt;
    return current ? current : &initialFileSystem();
}

FileData* readFile(const char* name) {
    if (!name) return nullptr;
    return currentFileSystem()->read(name);
}

void reportMissingFile(const char* tag, const char* name) {
    std::fprintf(stderr, "%s: cannot read \"%s\"\n", tag, name ? name : "");
}
