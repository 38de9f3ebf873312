// Whole-file reads for the tests.
#include "tests/support/FileBytes.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

// An unreadable path leaves the stream failed, so the iterator range is empty and an empty vector
// comes back; an empty file looks the same.
std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Binary mode keeps line ends exactly as stored.
std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stat follows symbolic links, so a link whose target is missing counts as absent.
bool pathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
