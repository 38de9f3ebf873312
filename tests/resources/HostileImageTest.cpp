// Hostile image files by name: every one is refused with one line that names
// it, only formats checked before decoding reach a decoder, and what
// is decoded counts against one budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/ImageLoader.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HostileImages.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// Loads by name and returns what was printed; the image must be refused.
std::string refusalOf(const std::string& name) {
    testing::internal::CaptureStderr();
    std::unique_ptr<Image> image(loadImage(name.c_str(), true));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr) << name;
    return printed;
}

TEST(HostileImage, EveryCraftedFileIsRefusedWithOneLineNamingIt) {
    MemoryFileSystem files;
    resetImageBudget();
    for (const HostileImage& hostile : hostileImages()) {
        files.add(hostile.name, hostile.bytes);
        const std::string printed = refusalOf(hostile.name);
        const std::string quoted = "\"" + hostile.name + "\"";
        if (hostile.refusal == "cannot decode") {
            EXPECT_EQ(printed, "image: cannot decode " + quoted + ": " + hostile.reason + "\n");
        } else {
            EXPECT_EQ(printed.rfind("image: " + quoted + " " + hostile.refusal, 0), 0u) << printed;
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
        }
        // The loader alone refuses it too, silently.
        FileData file(hostile.name, hostile.bytes.data(), uint32_t(hostile.bytes.size()));
        std::unique_ptr<Image> image(ImageLoader().load(&file, false));
        EXPECT_EQ(image, nullptr) << hostile.name;
    }
    EXPECT_EQ(imageBytesDecoded(), 0);
}

// Real files damaged as files are in the world: each refused with the reason
// in a table, the intact files they came from decoded.
TEST(HostileImage, DamagedJpegAndPngFilesAreRefusedWithTheirReason) {
    MemoryFileSystem files;
    resetImageBudget();
    std::vector<HostileImage> planted = plantedImages();
    planted.push_back(
        {"stalling.jpg",
         readFileBytes(DOZIVI_SOURCE_DIR "/tests/fuzz/regressions/image/stalling-jpeg.jpg"),
         "cannot decode", "Corrupt JPEG data: premature end of data segment"});
    for (const HostileImage& hostile : planted) {
        files.add(hostile.name, hostile.bytes);
        EXPECT_EQ(refusalOf(hostile.name),
                  "image: cannot decode \"" + hostile.name + "\": " + hostile.reason + "\n");
    }
    for (const auto& intact : {std::make_pair("baseline.jpg", patternJpeg(96, 64, false)),
                               std::make_pair("progressive.jpg", patternJpeg(96, 64, true)),
                               std::make_pair("pattern.png", patternPng(96, 64))}) {
        files.add(intact.first, intact.second);
        std::unique_ptr<Image> image(loadImage(intact.first, true));
        ASSERT_NE(image, nullptr) << intact.first;
    }
}

TEST(HostileImage, OnlyCheckedFormatsReachTheDecoder) {
    // Well-formed files from ImageMagick: Windows 3 BMPs decode; formats (and
    // BMP header versions) nothing here checks are refused however sound the
    // file.
    MemoryFileSystem files;
    const struct {
        const char* output;
        bool decodes;
    } rows[] = {
        {"BMP3:rgb.bmp", true},   {"BMP:v5.bmp", false},     {"BMP3:gray.bmp", true},
        {"GIF:image.gif", false}, {"TGA:image.tga", false},  {"PSD:image.psd", false},
        {"PPM:image.ppm", false}, {"TIFF:image.tif", false}, {"PCX:image.pcx", false},
    };
    for (const auto& row : rows) {
        const std::string arguments = std::string(row.output) == "BMP3:gray.bmp"
                                          ? "-size 5x3 gradient: -type Palette"
                                          : "-size 5x3 gradient:red-blue";
        const std::vector<uint8_t> bytes = makeImage(arguments, row.output);
        ASSERT_FALSE(bytes.empty()) << row.output;
        const std::string name =
            std::string(row.output).substr(std::string(row.output).find(':') + 1);
        files.add(name, bytes);
        if (row.decodes) {
            testing::internal::CaptureStderr();
            std::unique_ptr<Image> image(loadImage(name.c_str(), true));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            ASSERT_NE(image, nullptr) << name;
            EXPECT_EQ(image->width(), 5);
            EXPECT_EQ(image->height(), 3);
        } else {
            const std::string reason = name == "v5.bmp"
                                           ? "has a kind of BMP header this cannot read"
                                           : "is not a PNG, JPEG or BMP image";
            EXPECT_EQ(refusalOf(name), "image: cannot decode \"" + name + "\": " + reason + "\n");
        }
    }
}

TEST(HostileImage, DecodingStopsAtTheBudget) {
    // The largest image a file may give costs 64 MiB decoded, 64 MiB in its
    // texture and 85 1/3 MiB in the driver with mipmaps: two fit in 512 MiB,
    // the third would make 640 MiB and is refused. A reset starts again.
    EXPECT_EQ(imageBudgetCost(4096, 4096), 3 * (int64_t(640) << 20) / 9);
    EXPECT_EQ(imageBudgetCost(3, 5), 3 * 5 * 4 + 4 * 8 * 4 + 4 * 8 * 4 * 4 / 3);
    MemoryFileSystem files;
    files.setFallback(".png", pngOfZeros(maxImageFileSide, maxImageFileSide));
    resetImageBudget();
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<Image> image(loadImage(("big" + std::to_string(i) + ".png").c_str(), true));
        ASSERT_NE(image, nullptr) << i;
    }
    EXPECT_EQ(imageBytesDecoded(), 2 * imageBudgetCost(4096, 4096));
    EXPECT_EQ(refusalOf("last.png"),
              "image: \"last.png\" is over the memory budget (640 MiB "
              "decoded and stored, at most 512 MiB)\n");
    // A small one still fits after the refusal.
    files.add("small.png", pngOfZeros(64, 64));
    std::unique_ptr<Image> small(loadImage("small.png", true));
    EXPECT_NE(small, nullptr);
    resetImageBudget();
    std::unique_ptr<Image> image(loadImage("again.png", true));
    EXPECT_NE(image, nullptr);
    resetImageBudget();
}

}  // namespace
