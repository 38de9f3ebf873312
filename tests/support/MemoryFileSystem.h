// Files held in memory and found by exact name: the current file system for
// the object's lifetime, so that loaders and effects read test fixtures
// without touching the disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "resources/FileSystem.h"

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    void add(const std::string& name, std::vector<uint8_t> bytes);
    // Every name ending in suffix ("" for any name) that has no file of its
    // own is served these bytes; empty bytes serve nothing.
    void setFallback(const std::string& suffix, std::vector<uint8_t> bytes);

    FileData* read(const char* name) override;

    int reads = 0;  // reads that found a file

private:
    FileSystem* previous;
    std::map<std::string, std::vector<uint8_t>> files;
    std::string fallbackSuffix;
    std::vector<uint8_t> fallback;
};
