// F12's picture and SAVE's "look.xml" where they cannot be written: a folder
// the program may not write into, a disk that fills up half-way (a limit of
// 100 bytes on a file's size fails the write as a full disk does) and a
// symbolic link planted at the name. Each says so in one line, follows no link
// and leaves no part of a file behind. The writes run in a child process, as
// another user when the tests run as root (who may write anywhere).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo/LookValues.h"
#include "demo/Screenshot.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

enum class Limit { none, readOnlyFolder, smallFiles };

// Runs `write` in a child with the working directory `folder` under `limit`;
// answers what it printed on standard error, or "failed to run".
std::string inChild(const TemporaryFolder& folder, Limit limit,
                    const std::function<bool()>& write) {
    const std::string errors =
        folder.path() + "/../" + fs::path(folder.path()).filename().string() + ".stderr";
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        if (limit == Limit::readOnlyFolder) {
            if (chmod(".", 0555) != 0) _exit(126);
            // Root writes anywhere; as nobody the folder is read-only.
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        }
        if (limit == Limit::smallFiles) {
            const rlimit most{100, 100};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &most) != 0) _exit(126);
        }
        const bool written = write();
        std::fflush(stderr);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(folder.path().c_str(), 0755);
    const std::string printed = readFileText(errors);
    std::remove(errors.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? printed : "failed to run";
}

std::vector<std::string> namesIn(const TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A picture that compresses badly, so its PNG is far past the limit.
std::vector<uint32_t> noise(int width, int height) {
    std::vector<uint32_t> pixels;
    uint32_t state = 12345;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        pixels.push_back(0xFF000000u | (state >> 8));
    }
    return pixels;
}

TEST(SavedFiles, WhereTheyCannotBeWrittenOneLineAndNoPartOfAFile) {
    const std::vector<uint32_t> pixels = noise(64, 48);
    auto screenshot = [&] { return !Screenshot::write(pixels, 64, 48, 50.43).empty(); };
    auto save = [] {
        LookValues values;
        return values.save("look.xml");
    };
    const struct {
        const char* what;
        Limit limit;
        std::function<bool()> write;
        std::string line;
    } rows[] = {
        {"F12 in a read-only folder", Limit::readOnlyFolder, screenshot,
         std::string(program_invocation_short_name) +
             ": cannot write the screenshot \"dozivi-050.43.png\": Permission denied\n"},
        {"F12 on a full disk", Limit::smallFiles, screenshot,
         std::string(program_invocation_short_name) +
             ": cannot write the screenshot \"dozivi-050.43.png\": File too large\n"},
        {"SAVE in a read-only folder", Limit::readOnlyFolder, save,
         "look: cannot write \"look.xml\": Permission denied\n"},
        {"SAVE on a full disk", Limit::smallFiles, save,
         "look: cannot write \"look.xml\": File too large\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder folder;
        folder.write("other.txt", std::string("stays"));
        EXPECT_EQ(inChild(folder, row.limit, row.write), row.line);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"other.txt"});
    }
}

TEST(SavedFiles, ALinkPlantedAtTheNameIsNeverFollowed) {
    TemporaryFolder folder;
    folder.write("precious.txt", std::string("keep"));
    ASSERT_EQ(symlink("precious.txt", folder.file("look.xml").c_str()), 0);
    ASSERT_EQ(symlink("precious.txt", folder.file("dozivi-050.43.png").c_str()), 0);
    const std::vector<uint32_t> pixels = noise(8, 8);
    EXPECT_EQ(inChild(folder, Limit::none,
                      [&] {
                          LookValues values;
                          return !values.save("look.xml") &&
                                 Screenshot::write(pixels, 8, 8, 50.43) == "dozivi-050.43-2.png";
                      }),
              "look: cannot write \"look.xml\": it is a symbolic link, which is left as it is\n");
    EXPECT_EQ(readFileText(folder.file("precious.txt")), "keep");
    EXPECT_TRUE(fs::is_symlink(folder.file("look.xml")));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"dozivi-050.43-2.png", "dozivi-050.43.png",
                                                         "look.xml", "precious.txt"}));
}

}  // namespace
