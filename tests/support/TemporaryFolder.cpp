// The tests' scratch folder.
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// mkdtemp replaces the six X's in place with a unique name and creates the folder for its owner
// only. On any failure folder stays empty, and every other method checks for that.
TemporaryFolder::TemporaryFolder() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "dozivi-XXXXXX").string();
    if (!error && mkdtemp(pattern.data())) folder = pattern;
}

// Errors while removing are ignored, so the destructor never throws.
TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
}

void TemporaryFolder::write(const std::string& name, const std::string& bytes) const {
    if (folder.empty()) return;
    const fs::path path = file(name);
    std::error_code ignored;
    // Makes the parent folders for a name such as "a/b.txt". Errors in making folders or writing
    // are not reported.
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void TemporaryFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    write(name, std::string(bytes.begin(), bytes.end()));
}

bool TemporaryFolder::run(const std::string& command) const {
    if (folder.empty()) return false;
    // Returns true only when both the cd and the command succeed. Standard error still reaches the
    // test output.
    return std::system(("cd '" + folder + "' && " + command + " >/dev/null").c_str()) == 0;
}
