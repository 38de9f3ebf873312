// A regular file opened for reading, and never anything else. A named pipe, a
// device, a folder, or a symbolic link to one of them is not opened; and what
// is opened is opened without blocking and checked again, in case the path
// was replaced in between. The size is taken from what was opened, so a
// caller can refuse a file that is too large before reading any of it, and a
// file replaced while it is read is read as it was when opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    // Whether anything stands at the path (a file, a folder, a pipe, a link).
    bool exists() const { return found; }
    uint64_t size() const { return byteCount; }

    // Reads the whole file into `bytes` (which must hold size() bytes). False
    // when it could not all be read.
    bool readAll(void* bytes);
    // The open file as a stdio stream, which the caller then owns and closes.
    FILE* releaseStream();

private:
    int descriptor = -1;
    bool found = false;
    uint64_t byteCount = 0;
};
