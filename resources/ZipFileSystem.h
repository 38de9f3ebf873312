// Files read as members of one zip archive, found by their whole stored path
// compared without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "resources/FileSystem.h"

class ZipFileSystem : public FileSystem {
public:
    // Opens the archive at once; a missing or broken archive leaves no handle,
    // and every read then yields null.
    explicit ZipFileSystem(const std::string& archivePath);
    ~ZipFileSystem() override;
    ZipFileSystem(const ZipFileSystem&) = delete;
    ZipFileSystem& operator=(const ZipFileSystem&) = delete;

    FileData* read(const char* name) override;
    const std::string& archivePath() const { return archiveFilePath; }
    bool isOpen() const { return archiveHandle != nullptr; }

private:
    std::string archiveFilePath;
    void* archiveHandle = nullptr;  // minizip's unzFile
    uint64_t archiveByteCount = 0;
};
