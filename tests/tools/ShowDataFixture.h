// Builds the show's archive once for all test programs into the build folder
// and lists its members the way an unzip tool sees them.
#pragma once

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
