// Writes zip archives through minizip: deflated members, one fixed timestamp,
// so the same members in the same order always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or replaces) the archive file. False with one tagged line on
    // standard error when it cannot be created.
    bool open(const std::string& path);
    bool add(const std::string& name, const std::vector<uint8_t>& bytes);
    // Writes the central directory. False when any step failed.
    bool close();

private:
    void* archiveFile = nullptr;
    std::string archivePath;
    bool writeFailed = false;
};
