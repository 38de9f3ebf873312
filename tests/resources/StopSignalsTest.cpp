// Stop signals: the decoders stop at a request, a program that polls ends in
// order, and one that does not is ended for it with its half-written files
// removed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/JpegDecoder.h"
#include "resources/OutputFile.h"
#include "resources/PngDecoder.h"
#include "resources/StopSignals.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HostileImages.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// request() sets the stop state in this process without sending a signal. Both decoders then fail
// with the problem "stopped", and loadImage returns null while writing nothing to stderr. After
// clear() the same file loads, which shows the request alone caused the earlier failure.
TEST(StopSignals, ARequestStopsDecodingWithoutALine) {
    const std::vector<uint8_t> jpeg = patternJpeg(64, 48, true);
    const std::vector<uint8_t> png = patternPng(64, 48);
    MemoryFileSystem files;
    files.add("picture.jpg", jpeg);
    StopSignals::request(SIGTERM);
    JpegDecoder jpegDecoder;
    EXPECT_EQ(jpegDecoder.decode(jpeg.data(), jpeg.size()), nullptr);
    EXPECT_EQ(jpegDecoder.problem(), "stopped");
    PngDecoder pngDecoder;
    EXPECT_EQ(pngDecoder.decode(png.data(), png.size()), nullptr);
    EXPECT_EQ(pngDecoder.problem(), "stopped");
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadImage("picture.jpg", true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    StopSignals::clear();
    std::unique_ptr<Image> image(loadImage("picture.jpg", true));
    EXPECT_NE(image, nullptr);
}

// A child process that installs the stop signals, starts writing a file and
// says so on a pipe; then it polls for the signal and ends in order, or
// busies itself elsewhere and never looks.
struct Child {
    // Child's exit code, or 128 plus the signal number when the signal ended it.
    pid_t pid = -1;
    int status = -1;
    // Path of the file that the child's stderr is sent to.
    std::string errors;
};

// The parent signals only after the byte arrives on the pipe. By then the child has installed its
// handlers and created out.bin. A signal sent sooner would meet the default action and leave no
// message.
Child runChild(const TemporaryFolder& folder, bool polls, int signal) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    Child child;
    child.errors = folder.file("stderr.txt");
    child.pid = fork();
    if (child.pid == 0) {
        close(ready[0]);
        // Each failed setup step exits with its own code (126, 125, 124), so the status shows
        // which step broke.
        if (!freopen(child.errors.c_str(), "w", stderr)) _exit(126);
        // The name "child" and the code 3 reappear below in the expected message and status of the
        // forced end.
        StopSignals::install("child", 3, 0.2);
        OutputFile file;
        if (!file.create(folder.file("out.bin")) || !file.append({1, 2, 3})) _exit(125);
        if (write(ready[1], "r", 1) != 1) _exit(124);
        if (polls) {
            while (!StopSignals::requested()) usleep(1000);
            // discard removes the half-written out.bin before finish, so the polling path leaves
            // only stderr.txt.
            file.discard();
            StopSignals::finish();
            _exit(0);
        }
        // The volatile counter gives the endless loop a side effect so it is kept. Because it
        // never calls requested(), the only way out is the forced end.
        for (volatile unsigned spin = 0;; spin = spin + 1) {
        }
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child.pid, signal);
    int raw = 0;
    EXPECT_EQ(waitpid(child.pid, &raw, 0), child.pid);
    // Folds both outcomes into one number: an exit gives its code, and a signal gives 128 +
    // signal.
    child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return child;
}

// Names of the entries directly in the folder. The tests use it to check that out.bin is gone.
std::vector<std::string> namesIn(const TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// For each signal, the polling child exits 0 with nothing on stderr. The busy child ends with
// status 3 and a message naming the signal's short name. In both cases out.bin is removed.
TEST(StopSignals, EachSignalEndsAProgramInOrderOrForIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TemporaryFolder polling;
        const Child inOrder = runChild(polling, true, signal);
        EXPECT_EQ(inOrder.status, 0);
        EXPECT_EQ(readFileText(inOrder.errors), "");
        EXPECT_EQ(namesIn(polling), std::vector<std::string>{"stderr.txt"});

        TemporaryFolder busy;
        const Child forced = runChild(busy, false, signal);
        EXPECT_EQ(forced.status, 3);
        EXPECT_EQ(readFileText(forced.errors), std::string("child: ended on SIG") +
                                                   sigabbrev_np(signal) +
                                                   " before it could stop in order\n");
        EXPECT_EQ(namesIn(busy), std::vector<std::string>{"stderr.txt"});
    }
}

}  // namespace
