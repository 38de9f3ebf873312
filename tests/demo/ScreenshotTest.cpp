// F12's file: its name from the demo time, the pixels it holds, and that it
// never replaces anything standing at its name.
#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/Screenshot.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

TEST(Screenshot, NamedAfterTheDemoTimeToTheHundredth) {
    const struct {
        double time;
        int attempt;
        const char* name;
    } cases[] = {
        {50.43, 1, "dozivi-050.43.png"},      {0, 1, "dozivi-000.00.png"},
        {99.5, 3, "dozivi-099.50-3.png"},     {61.996, 1, "dozivi-062.00.png"},
        {7.014999, 2, "dozivi-007.01-2.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(Screenshot::nameFor(c.time, c.attempt), c.name);
}

// A picture whose every pixel differs, read back through the show's own PNG
// decoder.
std::vector<uint32_t> decode(const std::string& path, int& width, int& height) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    const FileData file("shot.png", bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::unique_ptr<Image> image(loadImage(&file, true));
    if (!image) return {};
    width = image->width();
    height = image->height();
    return std::vector<uint32_t>(image->pixels(), image->pixels() + width * height);
}

TEST(Screenshot, WritesThePixelsAndNeverReplacesAFile) {
    TemporaryFolder folder;
    const int width = 7, height = 5;
    std::vector<uint32_t> first, second;
    for (uint32_t i = 0; i < width * height; ++i) {
        first.push_back(0xFF000000u | i * 0x070503u);
        second.push_back(0xFF000000u | (0xFFFFFFu - i * 0x030507u));
    }
    // Something of someone else's already stands at the third name: a link
    // to a file that must stay as it is.
    folder.write("precious.txt", std::string("keep"));
    ASSERT_EQ(symlink("precious.txt", folder.file("dozivi-050.43-3.png").c_str()), 0);

    EXPECT_EQ(Screenshot::write(first, width, height, 50.43, folder.path()), "dozivi-050.43.png");
    EXPECT_EQ(Screenshot::write(second, width, height, 50.43, folder.path()),
              "dozivi-050.43-2.png");
    EXPECT_EQ(Screenshot::write(second, width, height, 50.43, folder.path()),
              "dozivi-050.43-4.png");

    int w = 0, h = 0;
    EXPECT_EQ(decode(folder.file("dozivi-050.43.png"), w, h), first);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(decode(folder.file("dozivi-050.43-2.png"), w, h), second);
    EXPECT_EQ(decode(folder.file("dozivi-050.43-4.png"), w, h), second);
    EXPECT_EQ(readFileText(folder.file("precious.txt")), "keep");
    // No temporary file is left: the folder holds the three, the file and the link.
    EXPECT_TRUE(folder.run("test $(ls -A | wc -l) -eq 5"));
}

TEST(Screenshot, AFolderItCannotWriteIntoGivesOneLine) {
    TemporaryFolder folder;
    const std::vector<uint32_t> pixels(4, 0xFF102030u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Screenshot::write(pixels, 2, 2, 12.5, folder.file("absent")), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": cannot write the screenshot \"" +
                  folder.file("absent") + "/dozivi-012.50.png\": No such file or directory\n");
}

}  // namespace
