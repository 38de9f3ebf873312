// The current-file-system pointer, readFile and the size refusals. A null
// pointer stands for the initial directory file system on the working
// directory, so the pointer is valid (constant-initialised) before any other
// static constructor runs.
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

// The latest read refused for its size. Reads are made on the main thread.
struct SizeRefusal {
    bool held = false;
    std::string name;
    uint64_t size = 0;
    uint64_t limit = 0;
};

SizeRefusal& latestRefusal() {
    static SizeRefusal refusal;
    return refusal;
}

}  // namespace

FileSystem::~FileSystem() {
    // Deleting the current file system falls back to the working directory
    // rather than leaving a dangling current pointer behind.
    if (current == this) current = nullptr;
}

bool FileSystem::refuseSize(const char* name, uint64_t size) const {
    if (size <= limit) return false;
    latestRefusal() = SizeRefusal{true, name ? name : "", size, limit};
    return true;
}

void FileSystem::forgetRefusal() { latestRefusal().held = false; }

void setCurrentFileSystem(FileSystem* fileSystem) {
    current = fileSystem == &initialFileSystem() ? nullptr : fileSystem;
}

FileSystem* currentFileSystem() {
    (void)initialBuilt;
    return current ? current : &initialFileSystem();
}

FileData* readFile(const char* name) {
    if (!name) return nullptr;
    latestRefusal().held = false;
    return currentFileSystem()->read(name);
}

FileData* readFile(const char* name, uint64_t maxBytes) {
    FileSystem* fileSystem = currentFileSystem();
    const uint64_t limit = fileSystem->sizeLimit();
    fileSystem->setSizeLimit(maxBytes < limit ? maxBytes : limit);
    FileData* file = readFile(name);
    fileSystem->setSizeLimit(limit);
    return file;
}

std::string mebibytes(uint64_t bytes) {
    if (bytes < (1 << 20)) return std::to_string(bytes) + " bytes";
    char text[48];
    const double value = static_cast<double>(bytes) / (1 << 20);
    // Limits are whole numbers of MiB and read better without a fraction.
    if (bytes % (1 << 20) == 0)
        std::snprintf(text, sizeof text, "%.0f MiB", value);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", value);
    return text;
}

std::string sizeRefusal(const char* name) {
    const SizeRefusal& refusal = latestRefusal();
    if (!refusal.held || !name || refusal.name != name) return "";
    return "is " + sizeBeyond(refusal.size, refusal.limit);
}

std::string sizeBeyond(uint64_t size, uint64_t limit) {
    // Just past the limit, MiB would round to the limit itself.
    const std::string text = size > limit && size - limit < (1 << 20) / 10
                                 ? std::to_string(size) + " bytes"
                                 : mebibytes(size);
    return text + ", more than the " + mebibytes(limit) + " allowed";
}

void reportMissingFile(const char* tag, const char* name) {
    const std::string refusal = sizeRefusal(name);
    if (!refusal.empty())
        std::fprintf(stderr, "%s: \"%s\" %s\n", tag, name, refusal.c_str());
    else
        std::fprintf(stderr, "%s: cannot read \"%s\"\n", tag, name ? name : "");
}
