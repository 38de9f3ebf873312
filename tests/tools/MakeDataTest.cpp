// The make-data program as the build runs it: the three files, the same bytes
// from two runs, and a configuration the demo's own XML reader understands.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/DirectoryFileSystem.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tools/ShowDataFixture.h"
#include "tools/DataBuilder.h"

#if defined(__SANITIZE_ADDRESS__)
#define DOZIVI_SANITIZED 1
#endif

namespace {

// The names in the folder, sorted.
std::vector<std::string> filesIn(const TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef DOZIVI_SANITIZED
const char* const showFiles[] = {"demo.xml", "vorsel.zip", "tulvo3.mp3"};

// Runs make-data into the folder; true when it succeeded.
bool runMakeData(const TemporaryFolder& folder) {
    std::string command = std::string("'") + MAKE_DATA_PROGRAM + "' '" + folder.path() + "'";
    return std::system(command.c_str()) == 0 && !folder.path().empty();
}

// The whole builder, music included, against what the build's own run of it
// wrote into the data folder (a second run when the build made none).
// Skipped under the sanitizers, whose instrumented synthesiser is many times
// slower than the real build.
TEST(MakeData, TwoRunsWriteTheSameBytes) {
    TemporaryFolder a, b;
    ASSERT_TRUE(runMakeData(a));
    std::string other = DOZIVI_DATA_DIR;
    for (const char* name : showFiles)
        if (readFileBytes(other + "/" + name).empty()) other.clear();
    if (other.empty()) {
        ASSERT_TRUE(runMakeData(b));
        other = b.path();
    }
    for (const char* name : showFiles) {
        std::vector<uint8_t> left = readFileBytes(a.file(name));
        std::vector<uint8_t> right = readFileBytes(other + "/" + name);
        EXPECT_GT(left.size(), 1000u) << name;
        EXPECT_TRUE(left == right) << name << " differs between runs";
    }
}
#endif

// The archive and the configuration alone, in-process: cheap enough for the
// sanitizer build too. The archive is compared with the one another test
// process built (or this one, when it ran first).
TEST(MakeData, ArchiveAndConfigurationRepeatExactly) {
    ASSERT_FALSE(ShowDataFixture::archivePath().empty());
    TemporaryFolder folder;
    DataBuilder builder;
    ASSERT_TRUE(builder.writeArchive(folder.file("vorsel.zip")));
    ASSERT_TRUE(builder.writeConfig(folder.file("demo.xml")));
    EXPECT_TRUE(readFileBytes(folder.file("vorsel.zip")) ==
                readFileBytes(ShowDataFixture::archivePath()));
    const std::string config = DataBuilder::configText();
    EXPECT_TRUE(readFileBytes(folder.file("demo.xml")) ==
                std::vector<uint8_t>(config.begin(), config.end()));
}

TEST(MakeData, MissingFontFailsWithoutLeavingAnArchive) {
    TemporaryFolder folder;
    DataBuilder builder;
    builder.fontPath = folder.file("no-such-font.ttf");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(builder.writeArchive(folder.file("vorsel.zip")));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("make-data: cannot read"), std::string::npos) << errors;
    EXPECT_TRUE(filesIn(folder).empty()) << "nothing is left behind, no temporary file either";
}

// What a reader of the folder (the running show) sees: a file that already
// holds the bytes is not touched, and a changed one appears whole under its
// name by a rename, while a reader holding the old file keeps reading it.
TEST(MakeData, OutputsAreRenamedIntoPlaceAndUnchangedOnesLeftAlone) {
    TemporaryFolder folder;
    const std::string path = folder.file("demo.xml");
    DataBuilder builder;
    ASSERT_TRUE(builder.build(folder.path(), "demo.xml"));
    struct stat first, second;
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    ASSERT_TRUE(builder.build(folder.path(), "demo.xml"));
    ASSERT_EQ(stat(path.c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(first.st_mtim.tv_sec, second.st_mtim.tv_sec);
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

    folder.write("demo.xml", std::string("<old/>"));
    std::ifstream reader(path, std::ios::binary);  // opened before the rebuild
    ASSERT_TRUE(builder.build(folder.path(), "demo.xml"));
    std::string held((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, "<old/>");
    EXPECT_EQ(readFileText(path), DataBuilder::configText());
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"demo.xml"});
}

#ifndef DOZIVI_SANITIZED
// The build runs make-data once per file: each run makes only the file named.
TEST(MakeData, NamedFilesAloneAndAnUnknownNameRefused) {
    TemporaryFolder folder;
    const std::string program = std::string("'") + MAKE_DATA_PROGRAM + "' '" + folder.path() + "'";
    ASSERT_EQ(std::system((program + " demo.xml").c_str()), 0);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"demo.xml"});
    const int status = std::system(
        (program + " demo.xml music.ogg 2>'" + folder.file("errors.txt") + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFileText(folder.file("errors.txt")),
              "make-data: no data file is named \"music.ogg\"\n");
}
#endif

std::string attribute(XmlNode* node, const char* name) {
    XmlAttribute* a = node ? node->findAttribute(name) : nullptr;
    return a ? a->value() : std::string("(absent)");
}

// Read the way the demo reads it: elements found below the root by name.
TEST(MakeData, ConfigurationOpensTheBlobInAWindowWithVsync) {
    TemporaryFolder folder;
    ASSERT_TRUE(DataBuilder().writeConfig(folder.file("demo.xml")));
    DirectoryFileSystem directory(folder.path());
    setCurrentFileSystem(&directory);
    std::unique_ptr<XmlDocument> config(loadXmlDocument("demo.xml"));
    setCurrentFileSystem(nullptr);
    ASSERT_TRUE(config && config->root());
    XmlNode* init = config->root()->findElement("init");
    XmlNode* screen = init ? init->findElement("screen") : nullptr;
    XmlNode* stuff = config->root()->findElement("stuff");
    XmlNode* effect = stuff ? stuff->findElement("effect") : nullptr;
    ASSERT_TRUE(screen && stuff && effect);
    EXPECT_EQ(attribute(screen, "x"), "1024");
    EXPECT_EQ(attribute(screen, "y"), "768");
    EXPECT_EQ(attribute(screen, "fullscreen"), "false");
    EXPECT_EQ(attribute(screen, "vsync"), "true");
    EXPECT_EQ(screen->findElement("stereo"), nullptr) << "stereo must stay an example in a comment";
    EXPECT_EQ(attribute(stuff, "start"), "0");
    EXPECT_EQ(attribute(effect, "num"), "3");
    EXPECT_EQ(attribute(effect, "cam"), "2")
        << "the opening drifts gently, keeping the blob's box in the frame";

    std::vector<uint8_t> bytes = readFileBytes(folder.file("demo.xml"));
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<stereo focallength=\"40\" left=\"red\" right=\"cyan\"/>"),
              std::string::npos);
}

}  // namespace
