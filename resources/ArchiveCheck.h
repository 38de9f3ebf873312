// An archive opened and checked whole on a thread of its own, for a program
// that keeps drawing meanwhile: development mode loading a changed archive
// again. The archive is opened once; what is handed over is the very file
// that was checked, whatever is put at its path afterwards. Destroying the
// check before it has finished stops it at the next piece it inflates.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class ZipFileSystem;

class ArchiveCheck {
public:
    explicit ArchiveCheck(const std::string& path);
    ~ArchiveCheck();
    ArchiveCheck(const ArchiveCheck&) = delete;
    ArchiveCheck& operator=(const ArchiveCheck&) = delete;

    // Whether the check has come to an end (without waiting).
    bool finished() const { return done.load(std::memory_order_acquire); }
    // Once finished: the archive, open and every member read back whole with
    // its checksum; or null, with what to say after the archive's quoted name
    // in problem() ("cannot be opened", "holds 300000 members, more than the
    // 4096 allowed", "has a damaged member, "vi9.jpg"").
    std::unique_ptr<ZipFileSystem> take();
    const std::string& problem() const { return why; }

private:
    void check();

    std::string archivePath;
    std::unique_ptr<ZipFileSystem> archive;
    std::string why;
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
    std::thread worker;
};
