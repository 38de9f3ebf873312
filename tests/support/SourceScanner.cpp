// Walks a source folder for the tests that scan the code.
#include "tests/support/SourceScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

// Splits on '\n' with getline. A last line without a line end still counts, a trailing line end
// adds no empty line, and a '\r' before '\n' stays in the line.
std::vector<std::string> SourceFile::lines() const {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The root is the compile-time source directory joined with folder. Failures go through
// ADD_FAILURE, which fails the current test but lets it continue, so the caller still gets
// whatever files were read.
std::vector<SourceFile> scanSources(const std::string& folder) {
    std::vector<SourceFile> files;
    const fs::path root = fs::path(DOZIVI_SOURCE_DIR) / folder;
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        ADD_FAILURE() << "source scan: no folder " << root;
        return files;
    }
    // error catches a failure to open the root without throwing, and it is reported after the
    // loop.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error)) {
        const std::string extension = entry.path().extension().string();
        // Only regular files with exactly .cpp or .h are kept, so ".hpp" or ".H" are skipped.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path());
        SourceFile file;
        file.path = entry.path().string();
        file.name = entry.path().filename().string();
        file.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files.push_back(std::move(file));
    }
    if (error) ADD_FAILURE() << "source scan: cannot read " << root << ": " << error.message();
    if (files.empty()) ADD_FAILURE() << "source scan: no .cpp or .h file in " << root;
    // Sorting by full path makes the order independent of the directory iterator, which promises
    // none.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}
