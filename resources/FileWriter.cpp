// FileWriter's destructor and the process-wide disk writer.
#include "resources/FileWriter.h"

#include "resources/DiskFileWriter.h"

FileWriter::~FileWriter() = default;

namespace {
DiskFileWriter diskWriter;  // trivially destructible state; safe at any time
}  // namespace

FileWriter* currentFileWriter() { return &diskWriter; }
