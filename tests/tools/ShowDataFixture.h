// Builds the show's archive once per test program into a temporary folder and
// lists its members the way an unzip tool sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShowDataFixture {
public:
    // The archive path, or empty when it could not be built. Built on first
    // use into the build folder and shared with later test processes.
    static const std::string& archivePath();
    // Member names in archive order, read from the zip's central directory.
    static std::vector<std::string> memberNames();
};

// A fresh empty folder under the system's temporary folder.
std::string makeTemporaryFolder();
// The whole file, or an empty vector when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);
