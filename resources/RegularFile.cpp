// RegularFile: a look at the path, an open that cannot block, and a look at
// what was opened.
#include "resources/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

RegularFile::RegularFile(const std::string& path) {
    struct stat info;
    found = lstat(path.c_str(), &info) == 0;
    // Opening a pipe or a device could wait for ever, or do something.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        fcntl(descriptor, F_SETFL, 0) != 0) {
        close(descriptor);
        descriptor = -1;
        return;
    }
    byteCount = static_cast<uint64_t>(info.st_size);
}

RegularFile::~RegularFile() {
    if (descriptor >= 0) close(descriptor);
}

bool RegularFile::readAll(void* bytes) {
    if (descriptor < 0) return false;
    uint8_t* at = static_cast<uint8_t*>(bytes);
    uint64_t left = byteCount;
    off_t offset = 0;
    while (left > 0) {
        const ssize_t got = pread(descriptor, at, left, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // shrunk since it was opened, or failed
        at += got;
        offset += got;
        left -= static_cast<uint64_t>(got);
    }
    return true;
}

FILE* RegularFile::releaseStream() {
    if (descriptor < 0) return nullptr;
    FILE* stream = fdopen(descriptor, "rb");
    if (stream) descriptor = -1;
    return stream;
}
