// Shared archive for the data tests.
#include "tests/tools/ShowDataFixture.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include "tools/DataBuilder.h"

namespace {

// The archive is kept in the build folder and shared by every test process
// (CTest runs each case as its own process). It is rebuilt when it is older
// than the test program, which is relinked whenever the builder changes.
const std::string cacheFolder = std::string(DOZIVI_BINARY_DIR) + "/tests/tools/show-data";

bool newerThanThisProgram(const std::string& path) {
    struct stat file, program;
    return stat(path.c_str(), &file) == 0 && stat("/proc/self/exe", &program) == 0 &&
           file.st_mtime >= program.st_mtime;
}

}  // namespace

const std::string& ShowDataFixture::archivePath() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string cached = cacheFolder + "/vorsel.zip";
    if (newerThanThisProgram(cached)) return path = cached;
    // Parallel test processes may build it at the same time: each writes its
    // own file and renames it into place, and all of them write the same bytes.
    mkdir(cacheFolder.c_str(), 0755);
    std::string own = cacheFolder + "/vorsel-" + std::to_string(getpid()) + ".zip";
    if (DataBuilder().writeArchive(own) && std::rename(own.c_str(), cached.c_str()) == 0)
        path = cached;
    std::remove(own.c_str());
    return path;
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
