// FileWatcher on a real folder: the ways a file gets replaced, each reported
// once and only when complete and settled; files still being written, other
// names and removals not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/FileWatcher.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Names = std::vector<std::string>;
constexpr double settle = 0.15;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// What the watcher answers over the next `seconds`, polled as a frame loop would.
Names collect(FileWatcher& watcher, double seconds) {
    Names all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& name : watcher.settledChanges()) all.push_back(name);
        pause(0.01);
    }
    return all;
}

// What the watcher answers until it has named `count` files, polled as a frame
// loop would; a busy machine may take longer than the settle time.
Names collectUntil(FileWatcher& watcher, size_t count) {
    Names all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (all.size() < count && std::chrono::steady_clock::now() < end) {
        for (const std::string& name : watcher.settledChanges()) all.push_back(name);
        pause(0.01);
    }
    return all;
}

struct Writer {
    const char* what;
    std::function<void(const TemporaryFolder&)> change;
    Names reported;
};

TEST(FileWatcher, ReportsEachCompleteChangeOnceAfterItSettles) {
    const std::vector<Writer> writers = {
        {"a finished file renamed into place",
         [](const TemporaryFolder& f) {
             f.write(".vorsel.zip.Ab3dEf.partial", std::string("new archive"));
             std::rename(f.file(".vorsel.zip.Ab3dEf.partial").c_str(),
                         f.file("vorsel.zip").c_str());
         },
         {"vorsel.zip"}},
        {"rewritten in place and closed",
         [](const TemporaryFolder& f) { f.write("demo.xml", std::string("<d/>")); },
         {"demo.xml"}},
        {"rewritten three times in a burst",
         [](const TemporaryFolder& f) {
             for (int i = 0; i < 3; ++i) {
                 f.write("tulvo3.mp3", std::string(1000 * (i + 1), 'x'));
                 pause(0.03);
             }
         },
         {"tulvo3.mp3"}},
        {"two files at once",
         [](const TemporaryFolder& f) {
             f.write("tulvo3.mp3", std::string("music"));
             f.write("demo.xml", std::string("<d/>"));
         },
         {"demo.xml", "tulvo3.mp3"}},
        {"other names, temporary files left, a folder made",
         [](const TemporaryFolder& f) {
             f.write("look.xml", std::string("<look/>"));
             f.write(".vorsel.zip.Xy12Zw.partial", std::string("half"));
             f.write("sub/vorsel.zip", std::string("elsewhere"));
         },
         {}},
        {"removed", [](const TemporaryFolder& f) { std::remove(f.file("demo.xml").c_str()); }, {}},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        TemporaryFolder folder;
        folder.write("demo.xml", std::string("<old/>"));
        FileWatcher watcher(folder.path(), {"demo.xml", "vorsel.zip", "tulvo3.mp3"}, settle);
        ASSERT_TRUE(watcher.isWatching()) << watcher.error();
        const auto changed = std::chrono::steady_clock::now();
        writer.change(folder);
        const Names early = watcher.settledChanges();
        // Only meaningful when this machine got here within the settle time.
        if (std::chrono::steady_clock::now() - changed < std::chrono::duration<double>(settle)) {
            EXPECT_TRUE(early.empty()) << "reported before it settled";
        }
        EXPECT_EQ(writer.reported.empty() ? collect(watcher, settle * 4)
                                          : collectUntil(watcher, writer.reported.size()),
                  writer.reported);
        EXPECT_TRUE(collect(watcher, settle * 2).empty()) << "reported twice";
    }
}

// A writer that stops half-way for longer than the settle time is still
// writing: nothing is reported until it closes the file.
TEST(FileWatcher, AFileStillOpenForWritingIsNeverReported) {
    TemporaryFolder folder;
    FileWatcher watcher(folder.path(), {"vorsel.zip"}, settle);
    ASSERT_TRUE(watcher.isWatching()) << watcher.error();
    const int file = open(folder.file("vorsel.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "PK\3\4", 4), 4);
    EXPECT_TRUE(collect(watcher, settle * 3).empty());
    ASSERT_EQ(write(file, "rest", 4), 4);
    EXPECT_TRUE(collect(watcher, settle * 3).empty());
    close(file);
    EXPECT_EQ(collectUntil(watcher, 1), Names{"vorsel.zip"});
}

TEST(FileWatcher, AFolderThatCannotBeWatchedSaysWhy) {
    TemporaryFolder folder;
    FileWatcher missing(folder.file("absent"), {"demo.xml"});
    EXPECT_FALSE(missing.isWatching());
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_TRUE(missing.settledChanges().empty());

    folder.write("plain", std::string("not a folder"));
    FileWatcher file(folder.file("plain"), {"demo.xml"});
    EXPECT_FALSE(file.isWatching());
    EXPECT_EQ(file.error(), "Not a directory");
}

}  // namespace
