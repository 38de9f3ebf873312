// The abstract source of whole files, and the one process-wide current file
// system through which every by-name loader reads.
#pragma once

class FileData;

class FileSystem {
public:
    virtual ~FileSystem();
    // Reads the named file whole; the caller owns the result. Null on failure.
    virtual FileData* read(const char* name) = 0;
};

// Makes fileSystem current; no ownership passes. Null restores the initial
// directory file system on the working directory.
void setCurrentFileSystem(FileSystem* fileSystem);
FileSystem* currentFileSystem();
// read() on the current file system.
FileData* readFile(const char* name);

// Writes one line `tag: cannot read "name"` on standard error: the report every
// by-name loader gives when readFile yields null.
void reportMissingFile(const char* tag, const char* name);
