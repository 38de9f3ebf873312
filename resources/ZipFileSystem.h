// Files read as members of one zip archive, found by their whole stored path
// compared without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "resources/FileSystem.h"

class ZipFileSystem : public FileSystem {
public:
    // What an archive may hold. The archive file, the number of members and
    // what all of them inflate to together are checked when it opens, each
    // member's inflated size (sizeLimit, which starts at maxMemberBytes) when
    // it is read; the largest member is a 4096 x 4096 picture as an
    // uncompressed 32-bit BMP, just over 64 MiB.
    static constexpr uint64_t maxArchiveBytes = uint64_t(256) << 20;
    static constexpr uint64_t maxMembers = 4096;
    static constexpr uint64_t maxMemberBytes = uint64_t(80) << 20;
    static constexpr uint64_t maxInflatedBytes = uint64_t(512) << 20;

    // Opens the archive at once; a missing, broken or oversized archive, or
    // anything but a regular file at the path, leaves no handle, and every
    // read then yields null. What was opened stays the archive read, whatever
    // is put at the path later.
    explicit ZipFileSystem(const std::string& archivePath);
    ~ZipFileSystem() override;
    ZipFileSystem(const ZipFileSystem&) = delete;
    ZipFileSystem& operator=(const ZipFileSystem&) = delete;

    FileData* read(const char* name) override;
    const std::string& archivePath() const { return archiveFilePath; }
    bool isOpen() const { return archiveHandle != nullptr; }
    // Why an archive that exists was not opened, to follow its quoted name in
    // a message ("holds 300000 members, more than the 4096 allowed"); empty
    // when it opened, or when there was nothing to open.
    const std::string& refusal() const { return refusalText; }
    // Inflates every member (folder entries aside) a piece at a time, as
    // read would, CRC included, holding no member whole. False, with what to
    // say after the archive's quoted name in `problem` ("has a damaged member,
    // "vi9.jpg"", "has a member, "vi0.jpg", of 1024 MiB, more than the 80 MiB
    // allowed"), at the first that read would refuse; false with `problem`
    // empty when `keepGoing` (asked between pieces) says to stop. True for an
    // archive that is not open.
    bool checkMembers(std::string& problem, const std::function<bool()>& keepGoing = nullptr);

private:
    std::string archiveFilePath;
    void* archiveHandle = nullptr;  // minizip's unzFile
    uint64_t archiveByteCount = 0;
    std::string refusalText;

    bool checkDirectory();
};
