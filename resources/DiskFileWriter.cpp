// DiskFileWriter: one fopen/fwrite/fclose per file.
#include "resources/DiskFileWriter.h"

#include <cstdio>

#include "resources/FileData.h"

void DiskFileWriter::write(const FileData* file) {
    if (!file) return;
    // Mode "wb" empties an existing file first, so an empty FileData, whose fwrite is skipped,
    // leaves a zero-length file.
    FILE* out = std::fopen(file->name().c_str(), "wb");
    if (!out) return;
    if (file->size()) std::fwrite(file->data(), 1, file->size(), out);
    std::fclose(out);
}
