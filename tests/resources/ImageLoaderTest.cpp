// Decoding real image files made by ImageMagick, and refusing broken ones.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/ImageLoader.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Pixels are packed one per 32-bit word: alpha in the top byte, then red, green and blue. For
// example, 0xFFC86432 is opaque, with red 200, green 100 and blue 50.
uint8_t red(uint32_t word) { return static_cast<uint8_t>(word >> 16); }
uint8_t green(uint32_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t blue(uint32_t word) { return static_cast<uint8_t>(word); }
uint32_t alpha(uint32_t word) { return word >> 24; }

// The images are made once per suite by ImageMagick into one shared folder. The raw pixel files
// are written first because ImageMagick reads them from that folder.
class ImageLoaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder lives from the first test of the suite to the last, and is deleted in
        // TearDownTestSuite.
        folder = new TemporaryFolder;
        // 2 x 2 RGBA pixels, top row first: half-transparent red, transparent
        // green, opaque blue, a quarter-opaque dark blue-grey.
        folder->write("rgba.raw", std::vector<uint8_t>{255, 0, 0, 128, 0, 255, 0, 0,  //
                                                       0, 0, 255, 255, 10, 20, 30, 64});
        // These are 2 x 2 RGB pixels with no alpha: red, green, blue, then (200, 100, 50),
        // matching the expected words in the lossless test.
        folder->write("rgb.raw", std::vector<uint8_t>{255, 0, 0, 0, 255, 0,  //
                                                      0, 0, 255, 200, 100, 50});
        // PNG32 keeps the alpha, PNG8 stores a palette, and BMP3 stores rows bottom-up. top.jpg is
        // a red square stacked on a blue one, and the 96 x 96 images give the truncation tests
        // enough bytes to cut.
        const struct {
            const char* arguments;
            const char* output;
        } images[] = {
            {"-size 2x2 -depth 8 rgba:rgba.raw", "PNG32:rgba.png"},
            {"-size 2x2 -depth 8 rgb:rgb.raw", "PNG8:palette.png"},
            {"-size 2x2 -depth 8 rgb:rgb.raw", "BMP3:bottom-up.bmp"},
            {"-size 32x32 xc:red xc:blue -append -quality 95", "top.jpg"},
            {"-size 96x96 plasma:fractal -seed 7", "big.jpg"},
            {"-size 96x96 gradient:yellow-navy", "big.png"},
        };
        for (const auto& image : images) {
            // An ASSERT in a static void function returns from it, so a failed conversion leaves
            // the later images unmade and later tests fail on their reads.
            ASSERT_FALSE(makeImage(image.arguments, image.output, folder->path()).empty())
                << image.arguments << " " << image.output;
        }
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    static std::vector<uint8_t> bytes(const std::string& name) {
        return readFileBytes(folder->file(name));
    }
    // The name "image" has no extension, so the format must be found from the bytes. The loader
    // returns a raw pointer, which the unique_ptr takes over.
    static std::unique_ptr<Image> decode(const std::vector<uint8_t>& data,
                                         bool forceOpaque = false) {
        FileData file("image", data.data(), static_cast<uint32_t>(data.size()));
        return std::unique_ptr<Image>(loadImage(&file, forceOpaque));
    }

    static TemporaryFolder* folder;
};

TemporaryFolder* ImageLoaderTest::folder = nullptr;

// The palette PNG and the bottom-up BMP must both give the raw pixels exactly, top row first and
// with alpha 255, with or without forceOpaque, since neither file has alpha.
TEST_F(ImageLoaderTest, LosslessFormatsDecodeExactlyTopRowFirstAndOpaque) {
    const uint32_t rgb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFC86432};
    for (const char* name : {"palette.png", "bottom-up.bmp"}) {
        for (bool forceOpaque : {false, true}) {
            auto image = decode(bytes(name), forceOpaque);
            ASSERT_NE(nullptr, image) << name;
            ASSERT_EQ(2, image->width()) << name;
            ASSERT_EQ(2, image->height()) << name;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(rgb[k], image->pixels()[k]) << std::hex << name << " pixel " << k;
            }
        }
    }
}

// Without forceOpaque, each alpha in the file still becomes 255. Only the second pixel's alpha is
// checked, not its colour. The last pixel (10, 20, 30, 64) becomes 0xFF0A141E.
TEST_F(ImageLoaderTest, AlphaInTheFileIsReplacedByOpaque) {
    auto image = decode(bytes("rgba.png"));
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(2, image->width());
    ASSERT_EQ(2, image->height());
    const uint32_t* p = image->pixels();
    EXPECT_EQ(0xFFFF0000u, p[0]);
    EXPECT_EQ(255u, alpha(p[1]));
    EXPECT_EQ(0xFF0000FFu, p[2]);
    EXPECT_EQ(0xFF0A141Eu, p[3]);
}

TEST_F(ImageLoaderTest, JpegFirstRowIsTheTopRow) {
    auto image = decode(bytes("top.jpg"));
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(32, image->width());
    ASSERT_EQ(64, image->height());
    // Rows 8 and 56 at column 16 lie well inside the red and blue halves, and the thresholds allow
    // for JPEG loss.
    const uint32_t top = image->pixels()[8 * 32 + 16];
    const uint32_t bottom = image->pixels()[56 * 32 + 16];
    EXPECT_GT(red(top), 220);
    EXPECT_LT(blue(top), 40);
    EXPECT_GT(blue(bottom), 220);
    EXPECT_LT(red(bottom), 40);
    EXPECT_LT(green(top) + green(bottom), 60);
    for (int k = 0; k < 32 * 64; ++k) ASSERT_EQ(255u, alpha(image->pixels()[k])) << k;
}

TEST_F(ImageLoaderTest, BrokenBytesYieldNull) {
    std::vector<uint8_t> garbage(4096);
    // A fixed seed gives the same garbage every run.
    std::mt19937 random(1234);
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(random());
    const std::vector<uint8_t> png = bytes("big.png");
    const std::vector<uint8_t> jpeg = bytes("big.jpg");
    // The first 8 bytes are the PNG signature, so these bytes pass the signature check and must
    // fail later.
    std::vector<uint8_t> pngSignatureThenGarbage(png.begin(), png.begin() + 8);
    pngSignatureThenGarbage.insert(pngSignatureThenGarbage.end(), garbage.begin(),
                                   garbage.begin() + 200);
    const std::string text = "<?xml version=\"1.0\"?><demo/>";

    // The last PNG chunk, IEND, is 12 bytes, so end - 12 - 20 removes it and 20 bytes more. The
    // last two JPEG bytes are its end marker.
    const struct {
        const char* label;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x89}},
        {"random bytes", garbage},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png signature then garbage", pngSignatureThenGarbage},
        {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png without its last chunk", std::vector<uint8_t>(png.begin(), png.end() - 12 - 20)},
        {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"jpeg cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"jpeg without its end marker", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, decode(c.data)) << c.label;
    }
    // The intact files do decode.
    EXPECT_NE(nullptr, decode(png));
    EXPECT_NE(nullptr, decode(jpeg));
}

// Every proper prefix of a file is a truncated file, whichever chunk or segment
// the cut falls into.
TEST_F(ImageLoaderTest, EveryTruncationYieldsNull) {
    for (const char* name : {"big.png", "big.jpg", "palette.png"}) {
        const std::vector<uint8_t> whole = bytes(name);
        ASSERT_GT(whole.size(), 100u) << name;
        // The step gives about 97 cuts spread over the whole file. For example, 5000 bytes give a
        // step of 52 and cuts at 1, 53, 105 and so on.
        const size_t step = whole.size() / 97 + 1;
        for (size_t length = 1; length < whole.size(); length += step) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            EXPECT_EQ(nullptr, decode(cut)) << name << " cut to " << length;
        }
        // The stepped cuts may skip the last bytes, so cutting off the last one to four bytes is
        // tried separately.
        for (size_t missing = 1; missing <= 4; ++missing) {
            const std::vector<uint8_t> cut(whole.begin(), whole.end() - missing);
            EXPECT_EQ(nullptr, decode(cut)) << name << " missing " << missing;
        }
    }
}

// Headers that claim sizes no image of ours has are refused before anything is
// allocated for them.
TEST_F(ImageLoaderTest, AbsurdDeclaredSizesYieldNull) {
    // Width sits at byte 16 because the signature takes 8 bytes, and the IHDR length and type take
    // 4 each.
    std::vector<uint8_t> png = bytes("big.png");
    // IHDR width and height, big-endian, at bytes 16 and 20.
    const uint32_t sides[][2] = {{100000, 100000}, {0x7FFFFFFF, 1}, {1, 20000}};
    for (const auto& side : sides) {
        std::vector<uint8_t> patched = png;
        for (int i = 0; i < 4; ++i) {
            // Byte i gets bits 31-8i and below. For example, 100000, which is 0x000186A0, becomes
            // 00 01 86 A0.
            patched[16 + i] = static_cast<uint8_t>(side[0] >> (24 - 8 * i));
            patched[20 + i] = static_cast<uint8_t>(side[1] >> (24 - 8 * i));
        }
        EXPECT_EQ(nullptr, decode(patched)) << side[0] << "x" << side[1];
    }

    std::vector<uint8_t> jpeg = bytes("big.jpg");
    bool patchedFrame = false;
    // Starting past the 2-byte start marker, this finds the first baseline (0xC0) or progressive
    // (0xC2) frame header. After the marker, a 2-byte length and a 1-byte precision come height at
    // i+5 and width at i+7; the check i + 9 < size keeps those bytes in the file.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = jpeg[i + 6] = 0xFF;  // height 65535
            jpeg[i + 7] = jpeg[i + 8] = 0xFF;  // width 65535
            patchedFrame = true;
            break;
        }
    }
    // Without a patched frame header, the null below would prove nothing.
    ASSERT_TRUE(patchedFrame);
    EXPECT_EQ(nullptr, decode(jpeg));
}

TEST_F(ImageLoaderTest, ByNameReportsWhatItCannotReadOrDecode) {
    // Loading by name reads through the current file system, here the shared folder.
    DirectoryFileSystem files(folder->path());
    // garbage.jpg is written after files is made; the file system reads by name when asked.
    folder->write("garbage.jpg", "not an image at all");
    setCurrentFileSystem(&files);

    std::unique_ptr<Image> image(loadImage("palette.png", false));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(2, image->width());

    testing::internal::CaptureStderr();
    // vi3.jpg does not exist, so the report is "cannot read", not "cannot decode".
    EXPECT_EQ(nullptr, loadImage("vi3.jpg", true));
    EXPECT_EQ("image: cannot read \"vi3.jpg\"\n", testing::internal::GetCapturedStderr());

    testing::internal::CaptureStderr();
    // garbage.jpg exists, but its bytes are none of the three formats.
    EXPECT_EQ(nullptr, loadImage("garbage.jpg", true));
    EXPECT_EQ("image: cannot decode \"garbage.jpg\": is not a PNG, JPEG or BMP image\n",
              testing::internal::GetCapturedStderr());

    EXPECT_EQ(nullptr, loadImage(static_cast<const FileData*>(nullptr), false));
    // files is a local, so the current pointer is cleared before it goes.
    setCurrentFileSystem(nullptr);
}

}  // namespace
