// Writes a FileData to the file of its name, relative to the working directory.
#pragma once

#include "resources/FileWriter.h"

class DiskFileWriter : public FileWriter {
public:
    // Writes nothing when the file cannot be created.
    void write(const FileData* file) override;
};
