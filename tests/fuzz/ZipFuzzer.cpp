// libFuzzer target: arbitrary bytes as the zip archive, opened through the
// zip file system from a file (as the show opens "vorsel.zip"), with a few
// members looked up and read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/FileData.h"
#include "resources/ZipFileSystem.h"

namespace {

const std::string& archivePath() {
    // A file in memory where there is such a folder: rewriting a disk file
    // for every input waits on the disk.
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        if (folder && *folder) base = folder;
        return base + "/dozivi-fuzz-zip-" + std::to_string(getpid()) + ".zip";
    }();
    return path;
}

void removeArchive() { std::remove(archivePath().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = std::atexit(removeArchive) == 0;
    (void)registered;
    FILE* out = std::fopen(archivePath().c_str(), "wb");
    if (!out) std::abort();
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) std::abort();

    ZipFileSystem archive(archivePath());
    for (const char* name : {"a.txt", "folder/b.bin", "empty", "demo.xml", "missing"}) {
        FileData* file = archive.read(name);
        if (file) {
            // Touch every byte the member claims.
            unsigned sum = 0;
            for (uint32_t i = 0; i < file->size(); ++i) sum += file->data()[i];
            if (sum == 0xFFFFFFFFu && file->size() == 0) std::abort();
            delete file;
        }
    }
    return 0;
}
