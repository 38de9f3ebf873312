// Whole files as bytes, for tests that compare real files or feed them to a
// loader from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
// The file's bytes as text; empty when it cannot be read.
std::string readFileText(const std::string& path);
// Whether anything (a file, folder, pipe) stands at the path.
bool pathExists(const std::string& path);
