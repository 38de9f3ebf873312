// The abstract source of whole files, and the one process-wide current file
// system through which every by-name loader reads. Every read is bounded: a
// file larger than its file system's size limit is refused before any of its
// bytes are read, and the refusal is kept so the caller's message can say so.
#pragma once

#include <cstdint>
#include <string>

class FileData;

// The size limit a file system starts with: the largest file the programs
// read (the music).
constexpr uint64_t defaultFileSizeLimit = uint64_t(64) << 20;

class FileSystem {
public:
    virtual ~FileSystem();
    // Reads the named file whole; the caller owns the result. Null on failure,
    // and for a file larger than sizeLimit().
    virtual FileData* read(const char* name) = 0;

    uint64_t sizeLimit() const { return limit; }
    void setSizeLimit(uint64_t bytes) { limit = bytes; }

protected:
    // For implementations, before reading: true when a file of `size` bytes is
    // over the limit, after keeping the refusal for sizeRefusal.
    bool refuseSize(const char* name, uint64_t size) const;
    // For implementations, as a read starts: forgets an earlier refusal.
    static void forgetRefusal();

private:
    uint64_t limit = defaultFileSizeLimit;
};

// Makes fileSystem current; no ownership passes. Null restores the initial
// directory file system on the working directory.
void setCurrentFileSystem(FileSystem* fileSystem);
FileSystem* currentFileSystem();
// read() on the current file system.
FileData* readFile(const char* name);
// read() on the current file system with its limit lowered to `maxBytes` for
// this one read.
FileData* readFile(const char* name, uint64_t maxBytes);

// When the latest read of `name` was refused for the file's size, what to say
// after the quoted name: `is 1024.0 MiB, more than the 64 MiB allowed`.
// Empty otherwise.
std::string sizeRefusal(const char* name);
// "64 MiB", "1.5 MiB", "1000 bytes": a byte count for messages.
std::string mebibytes(uint64_t bytes);
// "1024 MiB, more than the 64 MiB allowed": a size past a limit, for
// messages; just past the limit in bytes, where MiB would round to the limit.
std::string sizeBeyond(uint64_t size, uint64_t limit);

// Writes one line on standard error: the report every by-name loader gives
// when readFile yields null, `tag: cannot read "name"`, or for a file refused
// for its size `tag: "name" is ... MiB, more than the ... MiB allowed`.
void reportMissingFile(const char* tag, const char* name);
