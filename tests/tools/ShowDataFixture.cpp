// Shared archive for the data tests.
#include "tests/tools/ShowDataFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <minizip/unzip.h>

#include "tools/DataBuilder.h"

namespace {

std::string builtArchive;

void removeBuiltArchive() {
    if (builtArchive.empty()) return;
    std::remove(builtArchive.c_str());
    std::string folder = builtArchive.substr(0, builtArchive.rfind('/'));
    std::remove(folder.c_str());
}

}  // namespace

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dozivi-data-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& ShowDataFixture::archivePath() {
    if (builtArchive.empty()) {
        std::string folder = makeTemporaryFolder();
        std::string path = folder + "/vorsel.zip";
        if (!folder.empty() && DataBuilder().writeArchive(path)) {
            builtArchive = path;
            std::atexit(removeBuiltArchive);
        }
    }
    return builtArchive;
}

std::vector<std::string> ShowDataFixture::memberNames() {
    std::vector<std::string> names;
    unzFile zip = unzOpen(archivePath().c_str());
    if (!zip) return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info info;  // required: minizip writes through it
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    }
    unzClose(zip);
    return names;
}
