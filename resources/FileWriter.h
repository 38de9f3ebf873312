// The write side of the file systems: one operation that stores a FileData.
#pragma once

class FileData;

class FileWriter {
public:
    virtual ~FileWriter();
    virtual void write(const FileData* file) = 0;
};

// The process-wide writer: a DiskFileWriter that lives for the whole run.
FileWriter* currentFileWriter();
