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
    const std::string& archivePath() const { return archivePath_; }
    bool isOpen() const { return archive_ != nullptr; }

private:
    std::string archivePath_;
    void* archive_ = nullptr;  // minizip's unzFile
    uint64_t archiveSize_ = 0;
};
