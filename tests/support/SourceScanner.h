// The project's own C++ sources, read for tests that check what a folder's
// code calls (only the engine reaches GL, only sound/ the audio libraries...).
#pragma once

#include <string>
#include <vector>

struct SourceFile {
    std::string path;  // the whole path
    std::string name;  // the file name alone
    std::string text;
    // The text's lines, without their line ends.
    std::vector<std::string> lines() const;
};

// Every .cpp and .h file in the source tree's folder and the folders below it,
// in path order. A folder that is missing or holds no such file fails the
// calling test: a scan of nothing would pass whatever the code does.
std::vector<SourceFile> scanSources(const std::string& folder);
