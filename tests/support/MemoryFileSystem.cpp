// The tests' in-memory file system.
#include "tests/support/MemoryFileSystem.h"

#include <utility>

#include "resources/FileData.h"

// Saves whichever file system was current before this one, so the destructor can put it back.
// Nested MemoryFileSystems therefore restore correctly when destroyed in reverse order of
// construction.
MemoryFileSystem::MemoryFileSystem() : previous(currentFileSystem()) { setCurrentFileSystem(this); }

MemoryFileSystem::~MemoryFileSystem() { setCurrentFileSystem(previous); }

// A second add under the same name replaces the earlier bytes.
void MemoryFileSystem::add(const std::string& name, std::vector<uint8_t> bytes) {
    files[name] = std::move(bytes);
}

void MemoryFileSystem::setFallback(const std::string& suffix, std::vector<uint8_t> bytes) {
    fallbackSuffix = suffix;
    fallback = std::move(bytes);
}

// An exact name wins over the fallback. The fallback answers only when its bytes are non-empty and
// the name ends in the suffix: ".png" serves "a/b.png" but not "png". Returns null when neither
// matches, and reads counts only the hits. The new FileData is not kept here.
FileData* MemoryFileSystem::read(const char* name) {
    const std::string wanted = name;
    const std::vector<uint8_t>* bytes = nullptr;
    auto it = files.find(wanted);
    if (it != files.end()) {
        bytes = &it->second;
    } else if (!fallback.empty() && wanted.size() >= fallbackSuffix.size() &&
               wanted.compare(wanted.size() - fallbackSuffix.size(), fallbackSuffix.size(),
                              fallbackSuffix) == 0) {
        bytes = &fallback;
    }
    if (!bytes) return nullptr;
    ++reads;
    return new FileData(name, bytes->data(), static_cast<uint32_t>(bytes->size()));
}
