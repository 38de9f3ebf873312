// FileData, DirectoryFileSystem, the current file system and the disk writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "resources/DirectoryFileSystem.h"
#include "resources/DiskFileWriter.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/FileWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Builds the string from data() and size(), so embedded zero bytes are kept and no terminator is
// needed.
std::string contents(const FileData& file) {
    return std::string(reinterpret_cast<const char*>(file.data()), file.size());
}

// Runs the test body inside a folder, restoring the working directory after.
class WorkingDirectory {
public:
    // If getcwd fails, the destructor returns to "/" instead.
    explicit WorkingDirectory(const std::string& path) {
        char buffer[4096];
        previous = getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(0, chdir(path.c_str()));
    }
    ~WorkingDirectory() { EXPECT_EQ(0, chdir(previous.c_str())); }

private:
    std::string previous;
};

}  // namespace

// The extension starts after the first dot anywhere in the name, even before a slash, and only
// ASCII letters are upper-cased. For example, "a.b.c" gives "B.C", "level.one/ring.cmsh" gives
// "ONE/RING.CMSH", and a trailing dot gives "". The name is kept as given.
TEST(FileData, ExtensionIsUpperCasedTextAfterFirstDot) {
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"demo.xml", "XML"},
        {"torus.cmsh", "CMSH"},
        {"Arial.TTF", "TTF"},
        {"readme", ""},
        {"a.b.c", "B.C"},
        {"scene.zip", "ZIP"},
        {"level.one/ring.cmsh", "ONE/RING.CMSH"},
        {"trailing.", ""},
        {".hidden", "HIDDEN"},
        {"caf\xc3\xa9.png", "PNG"},
        {"x.\xc3\xa9t", "\xc3\xa9T"},  // only ASCII letters change
    };
    for (const auto& c : cases) {
        // Empty bytes with size zero are enough, since only the name is examined.
        FileData file(c.name, "", 0);
        EXPECT_EQ(c.extension, file.extension()) << c.name;
        EXPECT_EQ(c.name, file.name());
    }
}

// Changing the source array after construction must not reach the file, and the file's data
// pointer must differ from the array, so the bytes were copied.
TEST(FileData, CopiesTheBytesItIsGiven) {
    char bytes[] = {'a', '\0', 'b'};
    FileData file("x.bin", bytes, sizeof bytes);
    bytes[0] = 'z';
    ASSERT_EQ(3u, file.size());
    EXPECT_EQ(std::string("a\0b", 3), contents(file));
    EXPECT_NE(static_cast<const void*>(bytes), file.data());
}

// data() is non-null even for a null source of size zero.
TEST(FileData, EmptyFileStillHasADataPointer) {
    FileData file("empty.txt", nullptr, 0);
    EXPECT_EQ(0u, file.size());
    EXPECT_NE(nullptr, file.data());
}

TEST(DirectoryFileSystem, ReadsFilesBelowTheBasePathUnderTheRequestedName) {
    TemporaryFolder folder;
    folder.write("demo.xml", "<demo/>");
    folder.write("sub/inner.txt", "inner");
    folder.write("empty.bin", "");

    DirectoryFileSystem files(folder.path());
    // read returns an owned FileData named by the relative name asked for, not the full path; the
    // unique_ptr frees it.
    std::unique_ptr<FileData> demo(files.read("demo.xml"));
    ASSERT_NE(nullptr, demo);
    EXPECT_EQ("demo.xml", demo->name());
    EXPECT_EQ("XML", demo->extension());
    EXPECT_EQ("<demo/>", contents(*demo));

    std::unique_ptr<FileData> inner(files.read("sub/inner.txt"));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ("sub/inner.txt", inner->name());
    EXPECT_EQ("inner", contents(*inner));

    std::unique_ptr<FileData> empty(files.read("empty.bin"));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->size());
}

// Null is the one answer for a missing name, a folder, the base folder itself, a null name and
// devices, none of which is a regular file.
TEST(DirectoryFileSystem, YieldsNullForWhatIsNotAReadableRegularFile) {
    TemporaryFolder folder;
    folder.write("sub/inner.txt", "inner");
    DirectoryFileSystem files(folder.path());
    EXPECT_EQ(nullptr, files.read("missing.txt"));
    EXPECT_EQ(nullptr, files.read("sub"));  // a folder
    EXPECT_EQ(nullptr, files.read(""));     // the base folder itself
    EXPECT_EQ(nullptr, files.read(nullptr));
    // A device has no size to take; reading it must not hang or invent one.
    DirectoryFileSystem devices("/dev");
    EXPECT_EQ(nullptr, devices.read("null"));
    EXPECT_EQ(nullptr, devices.read("zero"));
}

// Both an empty base path and the default constructor resolve to ".", so they read relative to the
// working directory at the time of the read.
TEST(DirectoryFileSystem, EmptyBasePathMeansWorkingDirectory) {
    TemporaryFolder folder;
    folder.write("x.png", "not really a png");
    WorkingDirectory inside(folder.path());

    DirectoryFileSystem empty("");
    EXPECT_EQ(".", empty.basePath());
    EXPECT_EQ(".", DirectoryFileSystem().basePath());
    std::unique_ptr<FileData> file(empty.read("x.png"));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("x.png", file->name());
    EXPECT_EQ("not really a png", contents(*file));
}

TEST(CurrentFileSystem, StartsOnWorkingDirectoryAndFollowsSetCurrent) {
    TemporaryFolder folder;
    folder.write("only-here.txt", "here");
    folder.write("cwd.txt", "cwd");
    WorkingDirectory inside(folder.path());

    // The initial file system reads from the working directory the test just entered.
    FileSystem* initial = currentFileSystem();
    ASSERT_NE(nullptr, initial);
    std::unique_ptr<FileData> fromCwd(readFile("cwd.txt"));
    ASSERT_NE(nullptr, fromCwd);
    EXPECT_EQ("cwd", contents(*fromCwd));

    // The current pointer does not own: the caller deletes its file system,
    // which puts the working directory back in charge.
    auto* other = new DirectoryFileSystem(folder.file("elsewhere"));
    setCurrentFileSystem(other);
    EXPECT_EQ(other, currentFileSystem());
    // other names a folder that does not exist, so a file that is in the working directory is not
    // found: readFile goes through the current file system.
    EXPECT_EQ(nullptr, readFile("cwd.txt"));
    delete other;
    EXPECT_EQ(initial, currentFileSystem());
    std::unique_ptr<FileData> again(readFile("only-here.txt"));
    EXPECT_NE(nullptr, again);

    // Deleting a file system that is not current leaves the current one alone.
    DirectoryFileSystem kept(folder.path());
    setCurrentFileSystem(&kept);
    // Deleting a file system that is not current must leave the current pointer on kept.
    delete new DirectoryFileSystem(".");
    EXPECT_EQ(&kept, currentFileSystem());
    // Setting null restores the initial working-directory file system.
    setCurrentFileSystem(nullptr);
    EXPECT_EQ(initial, currentFileSystem());
    EXPECT_EQ(nullptr, readFile(nullptr));
}

TEST(MissingFileReport, IsOneTaggedLineNamingTheFile) {
    testing::internal::CaptureStderr();
    // The line is the tag, a colon, "cannot read" and the quoted name.
    reportMissingFile("image", "vi3.jpg");
    EXPECT_EQ("image: cannot read \"vi3.jpg\"\n", testing::internal::GetCapturedStderr());
}

// Every read is bounded: a file over its file system's limit is refused before
// any of its bytes are read (a sparse file of 5 GiB costs nothing), and the
// report says so instead of "cannot read".
TEST(FileSizeLimit, AFileOverTheLimitIsRefusedBeforeItIsReadAndTheReportSaysSo) {
    TemporaryFolder folder;
    // edge.bin is exactly 1 MiB, 1048576 bytes, and over.bin is one byte more, so the limit below
    // is inclusive.
    folder.write("edge.bin", std::string(1 << 20, 'e'));
    folder.write("over.bin", std::string((1 << 20) + 1, 'o'));
    for (const auto& [name, bytes] : {std::pair{"default-over.bin", (off_t(64) << 20) + 1},
                                      std::pair{"huge.bin", off_t(5) << 30}}) {
        std::ofstream(folder.file(name)).close();
        // truncate extends the empty files to 64 MiB + 1 = 67108865 bytes and 5 GiB = 5120 MiB
        // without writing them.
        ASSERT_EQ(0, truncate(folder.file(name).c_str(), bytes));
    }

    DirectoryFileSystem files(folder.path());
    EXPECT_EQ(defaultFileSizeLimit, files.sizeLimit());
    EXPECT_EQ(nullptr, files.read("default-over.bin"));
    // In these cases a size that is a whole number of MiB is printed in MiB and any other in
    // bytes. So 67108865 is printed in bytes, 5 GiB as 5120 MiB, and the 1000-byte limit below as
    // 1000 bytes.
    EXPECT_EQ("is 67108865 bytes, more than the 64 MiB allowed", sizeRefusal("default-over.bin"));
    EXPECT_EQ(nullptr, files.read("huge.bin"));
    EXPECT_EQ("is 5120 MiB, more than the 64 MiB allowed", sizeRefusal("huge.bin"));

    files.setSizeLimit(1 << 20);
    std::unique_ptr<FileData> edge(files.read("edge.bin"));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(1u << 20, edge->size());
    EXPECT_EQ("", sizeRefusal("edge.bin"));
    EXPECT_EQ(nullptr, files.read("over.bin"));
    EXPECT_EQ("is 1048577 bytes, more than the 1 MiB allowed", sizeRefusal("over.bin"));
    // The refusal is kept for one file name; asking about another name gives the empty string.
    EXPECT_EQ("", sizeRefusal("edge.bin")) << "the refusal names its file";
    EXPECT_EQ(nullptr, files.read("missing.bin"));
    // Any later read, even one that finds nothing, clears the kept refusal.
    EXPECT_EQ("", sizeRefusal("over.bin")) << "a later read forgets it";

    // readFile with a limit lowers the current file system's for one read.
    files.setSizeLimit(defaultFileSizeLimit);
    setCurrentFileSystem(&files);
    // The 1000-byte limit refuses the 1 MiB file, and the limit set before the call is back
    // afterwards.
    EXPECT_EQ(nullptr, readFile("edge.bin", 1000));
    EXPECT_EQ(defaultFileSizeLimit, files.sizeLimit());
    testing::internal::CaptureStderr();
    // The report uses the kept refusal for edge.bin instead of "cannot read", and falls back to
    // "cannot read" for missing.bin.
    reportMissingFile("image", "edge.bin");
    reportMissingFile("image", "missing.bin");
    EXPECT_EQ(
        "image: \"edge.bin\" is 1 MiB, more than the 1000 bytes allowed\n"
        "image: cannot read \"missing.bin\"\n",
        testing::internal::GetCapturedStderr());
    std::unique_ptr<FileData> again(readFile("edge.bin", 1 << 20));
    EXPECT_NE(nullptr, again);
    // files is a local, so clearing the pointer keeps later tests from reading through it after it
    // is gone.
    setCurrentFileSystem(nullptr);
}

TEST(DiskFileWriter, WritesTheBytesUnderTheFileName) {
    TemporaryFolder folder;
    const std::string path = folder.file("out.bin");
    const char bytes[] = {'\x00', '\xff', 'q'};
    // The file's name is the full path the writer creates, and its bytes include 0x00 and 0xff.
    FileData file(path, bytes, sizeof bytes);

    FileWriter* writer = currentFileWriter();
    // By default the current writer is a disk writer.
    ASSERT_NE(nullptr, dynamic_cast<DiskFileWriter*>(writer));
    writer->write(&file);
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xff, 'q'}), readFileBytes(path));

    // A file that cannot be created is simply not written.
    FileData unwritable(folder.file("no/such/folder/out.bin"), bytes, sizeof bytes);
    // Missing folders are not created, and a null file is ignored.
    writer->write(&unwritable);
    writer->write(nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.file("no")));
}
