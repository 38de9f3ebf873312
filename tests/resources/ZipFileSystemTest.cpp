// ZipFileSystem on archives made by Python's zipfile and by the zip tool, and
// on broken copies of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "resources/ArchiveCheck.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/TemporaryFolder.h"

namespace {

const std::string nestedTorus = [] {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "nested torus ";
    return text;
}();

class ZipFileSystemTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TemporaryFolder;
        ASSERT_TRUE(folder->run("python3 " RESOURCES_TEST_DIR "/make_archives.py ."));
        // The same kind of tree again, packed by the zip tool, which also
        // stores entries for the folders themselves.
        folder->write("tree/Torus.cmsh", "torus from zip");
        folder->write("tree/Meshes/Ring.CMSH", "ring from zip");
        folder->write("tree/Meshes/Deep/Blob.xml", "<blob/>");
        folder->write("tree/empty.txt", "");
        ASSERT_TRUE(folder->run("cd tree && zip -q -r -0 ../tool-stored.zip ."));
        ASSERT_TRUE(folder->run("cd tree && zip -q -r -9 ../tool-deflated.zip ."));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    static std::string archive(const std::string& name) { return folder->file(name); }

    // The member's bytes as text, or nothing when the read yields null.
    static std::optional<std::string> read(ZipFileSystem& zip, const char* name) {
        std::unique_ptr<FileData> file(zip.read(name));
        if (!file) return std::nullopt;
        EXPECT_EQ(name, file->name());
        return std::string(reinterpret_cast<const char*>(file->data()), file->size());
    }

    static TemporaryFolder* folder;
};

TemporaryFolder* ZipFileSystemTest::folder = nullptr;

TEST_F(ZipFileSystemTest, FindsMembersByWholePathIgnoringCase) {
    const struct {
        const char* name;
        std::optional<std::string> contents;
    } cases[] = {
        {"torus.cmsh", "stored torus"},
        {"TORUS.CMSH", "stored torus"},
        {"meshes/torus.cmsh", nestedTorus},
        {"MESHES/TORUS.cmsh", nestedTorus},
        {"level/deep/ring.txt", "ring in a deep folder"},
        {"Level/Deep/Ring.txt", "ring in a deep folder"},
        {"empty.bin", ""},
        {"zeros.bin", std::string(300000, '\0')},
        // The whole stored path counts: no folder is added, dropped or normalised.
        {"ring.txt", std::nullopt},
        {"deep/ring.txt", std::nullopt},
        {"meshes/torus.cmsh.bak", std::nullopt},
        {"level/torus.cmsh", std::nullopt},
        {"./torus.cmsh", std::nullopt},
        {"/torus.cmsh", std::nullopt},
        {"Level\\Deep\\Ring.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const char* kind : {"stored.zip", "deflated.zip"}) {
        ZipFileSystem zip(archive(kind));
        ASSERT_TRUE(zip.isOpen()) << kind;
        for (const auto& c : cases) {
            EXPECT_EQ(c.contents, read(zip, c.name)) << kind << ": " << c.name;
        }
        // Reads through one handle in any order, the same member twice included.
        EXPECT_EQ("stored torus", read(zip, "torus.cmsh"));
        EXPECT_EQ(std::nullopt, read(zip, nullptr));
    }
}

TEST_F(ZipFileSystemTest, ReadsArchivesOfTheZipTool) {
    const struct {
        const char* name;
        std::optional<std::string> contents;
    } cases[] = {
        {"torus.cmsh", "torus from zip"},
        {"meshes/ring.cmsh", "ring from zip"},
        {"MESHES/DEEP/BLOB.XML", "<blob/>"},
        {"empty.txt", ""},
        {"ring.cmsh", std::nullopt},
        {"blob.xml", std::nullopt},
        // Folder entries are not files.
        {"meshes/", std::nullopt},
        {"Meshes/Deep/", std::nullopt},
    };
    for (const char* kind : {"tool-stored.zip", "tool-deflated.zip"}) {
        ZipFileSystem zip(archive(kind));
        ASSERT_TRUE(zip.isOpen()) << kind;
        for (const auto& c : cases) {
            EXPECT_EQ(c.contents, read(zip, c.name)) << kind << ": " << c.name;
        }
    }
}

TEST_F(ZipFileSystemTest, ArchivesThatCannotBeOpenedYieldNullForEveryName) {
    for (const char* kind : {"missing.zip", "truncated.zip", "not-a-zip.zip", "tree"}) {
        auto* zip = new ZipFileSystem(archive(kind));
        EXPECT_FALSE(zip->isOpen()) << kind;
        EXPECT_EQ(archive(kind), zip->archivePath());
        for (const char* name : {"torus.cmsh", "zeros.bin", "", "Torus.cmsh"}) {
            EXPECT_EQ(std::nullopt, read(*zip, name)) << kind << ": " << name;
        }
        delete zip;
    }
}

// Each broken archive differs from a good one in one member: that member yields
// null, the other member still reads, and nothing leaks on the way.
TEST_F(ZipFileSystemTest, BrokenMembersYieldNullAndLeaveTheRestReadable) {
    const char* broken[] = {
        "corrupt",       // a flipped byte: CRC or inflate failure
        "size-huge",     // stated size near 4 GiB: never allocated
        "size-large",    // 600 MiB from a few hundred bytes: impossible ratio
        "size-longer",   // more than the data holds: short read
        "size-shorter",  // less than the data holds: CRC of a prefix fails
    };
    for (const char* method : {"stored", "deflated"}) {
        ZipFileSystem good(archive(std::string("payload-") + method + ".zip"));
        std::optional<std::string> payload = read(good, "payload.bin");
        ASSERT_TRUE(payload) << method;
        EXPECT_EQ(2048u, payload->size());
        std::string problem = "unset";
        EXPECT_TRUE(good.checkMembers(problem)) << method;
        EXPECT_EQ("", problem) << method;

        for (const char* fault : broken) {
            const std::string name = std::string(fault) + "-" + method + ".zip";
            ZipFileSystem zip(archive(name));
            ASSERT_TRUE(zip.isOpen()) << name;
            EXPECT_EQ(std::nullopt, read(zip, "payload.bin")) << name;
            EXPECT_EQ("untouched", read(zip, "other.txt")) << name;
            EXPECT_EQ(std::nullopt, read(zip, "payload.bin")) << name << " again";
            EXPECT_FALSE(zip.checkMembers(problem)) << name;
            const std::string size = std::string(fault) == "size-huge"    ? "4096.0 MiB"
                                     : std::string(fault) == "size-large" ? "600 MiB"
                                                                          : "";
            const std::string expected = size.empty() ? "has a damaged member, \"payload.bin\""
                                                      : "has a member, \"payload.bin\", of " +
                                                            size + ", more than the 80 MiB allowed";
            EXPECT_EQ(expected, problem) << name;
        }
    }
}

// An archive is refused at once when it is larger than it may be, holds too
// many members or would inflate to too much altogether; a member over its own
// limit is refused when read, before it is inflated. Each refusal says why.
TEST_F(ZipFileSystemTest, ArchivesAndMembersPastTheirLimitsAreRefusedSayingWhy) {
    ASSERT_TRUE(folder->run("python3 " RESOURCES_TEST_DIR "/make_archives.py . limits"));
    {
        ZipFileSystem most(archive("members-4096.zip"));
        EXPECT_TRUE(most.isOpen());
        EXPECT_EQ("x", read(most, "m4095"));
    }
    const struct {
        const char* archive;
        const char* refusal;
    } refused[] = {
        {"members-4097.zip", "holds 4097 members, more than the 4096 allowed"},
        {"inflates-past-limit.zip", "inflates to more than the 512 MiB allowed"},
        {"large.zip", "is 257 MiB, more than the 256 MiB allowed"},
        {"missing.zip", ""},
        {"not-a-zip.zip", ""},
    };
    folder->write("large.zip", "");
    ASSERT_EQ(0, truncate(archive("large.zip").c_str(), off_t(257) << 20));
    for (const auto& r : refused) {
        ZipFileSystem zip(archive(r.archive));
        EXPECT_FALSE(zip.isOpen()) << r.archive;
        EXPECT_EQ(r.refusal, zip.refusal()) << r.archive;
    }

    ZipFileSystem zip(archive("member-over-limit.zip"));
    ASSERT_TRUE(zip.isOpen());
    EXPECT_EQ(ZipFileSystem::maxMemberBytes, zip.sizeLimit());
    std::unique_ptr<FileData> edge(zip.read("edge.bin"));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(80u << 20, edge->size());
    edge.reset();
    EXPECT_EQ(std::nullopt, read(zip, "over.bin"));
    EXPECT_EQ("is 83886081 bytes, more than the 80 MiB allowed", sizeRefusal("over.bin"));
    EXPECT_EQ("untouched", read(zip, "other.txt"));

    // Checked whole on the side, each says the same in its own words.
    const struct {
        const char* archive;
        const char* problem;
    } checks[] = {
        {"member-over-limit.zip",
         "has a member, \"over.bin\", of 83886081 bytes, more than the 80 MiB allowed"},
        {"members-4097.zip", "holds 4097 members, more than the 4096 allowed"},
        {"missing.zip", "cannot be opened"},
        {"corrupt-deflated.zip", "has a damaged member, \"payload.bin\""},
        {"deflated.zip", ""},
    };
    for (const auto& c : checks) {
        ArchiveCheck check(archive(c.archive));
        while (!check.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(c.problem, check.problem()) << c.archive;
        std::unique_ptr<ZipFileSystem> checked = check.take();
        EXPECT_EQ(checked != nullptr, std::string(c.problem).empty()) << c.archive;
        if (checked) {
            EXPECT_EQ("ring in a deep folder", read(*checked, "Level/Deep/Ring.txt"));
        }
    }
}

TEST_F(ZipFileSystemTest, ServesReadFileWhileCurrent) {
    auto* zip = new ZipFileSystem(archive("deflated.zip"));
    setCurrentFileSystem(zip);
    std::unique_ptr<FileData> file(readFile("Meshes/Torus.cmsh"));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("Meshes/Torus.cmsh", file->name());
    EXPECT_EQ("CMSH", file->extension());
    EXPECT_EQ(nestedTorus.size(), file->size());
    delete zip;
    EXPECT_NE(zip, currentFileSystem());
}

}  // namespace
