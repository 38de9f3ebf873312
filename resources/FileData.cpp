// FileData: a private copy of a file's bytes plus the extension derived from
// its name once, at construction.
#include "resources/FileData.h"

#include <cstdlib>
#include <cstring>

namespace {

// Everything after the first '.', ASCII letters upper-cased; empty without a '.'.
std::string extensionOf(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const size_t dot = upper.find('.');
    return dot == std::string::npos ? std::string() : upper.substr(dot + 1);
}

}  // namespace

FileData::FileData(const std::string& name, const void* bytes, uint32_t size)
    : fileName(name), fileExtension(extensionOf(name)), byteCount(size) {
    // malloc(0) may legally return null; keep a real block so data() of an empty
    // file is still a valid pointer.
    contents = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!contents) {
        byteCount = 0;
        return;
    }
    if (size && bytes) std::memcpy(contents, bytes, size);
}

FileData::~FileData() { std::free(contents); }
