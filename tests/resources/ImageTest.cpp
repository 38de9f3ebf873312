// Image construction and its CPU edits: flipVertical, resample, setAlpha.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "resources/Image.h"

namespace {

using Words = std::vector<uint32_t>;

// Wraps createImage in an owning pointer with the last argument false, so the words keep their own
// top bytes. Callers pass only sizes that createImage accepts, because a null result would be
// dereferenced later.
std::unique_ptr<Image> makeImage(const Words& pixels, int width, int height) {
    return std::unique_ptr<Image>(createImage(pixels.data(), width, height, false));
}

// Reads width × height words from pixels() as one contiguous block, which is how the tests compare
// whole images. A 0×0 image gives an empty vector.
Words wordsOf(const Image& image) {
    return Words(image.pixels(), image.pixels() + image.width() * image.height());
}

}  // namespace

// A 3×2 image holds 6 words, and all of them start as zero.
TEST(Image, ConstructorZeroesPixels) {
    Image image(3, 2);
    EXPECT_EQ(3, image.width());
    EXPECT_EQ(2, image.height());
    EXPECT_EQ(Words(6, 0u), wordsOf(image));
}

TEST(Image, CreateImageCopiesAndOptionallyForcesOpaque) {
    const Words source = {0x00000000, 0x12345678, 0x80FFFFFF, 0xFF000001};
    auto copy = makeImage(source, 2, 2);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(source, wordsOf(*copy));
    // The copy has its own buffer and does not point at the caller's vector.
    EXPECT_NE(source.data(), copy->pixels());

    std::unique_ptr<Image> opaque(createImage(source.data(), 2, 2, true));
    ASSERT_NE(nullptr, opaque);
    // With true, only the top byte changes to 0xFF and the low 24 bits are kept, so 0x12345678
    // becomes 0xFF345678 and 0xFF000001 stays as it is.
    EXPECT_EQ(Words({0xFF000000, 0xFF345678, 0xFFFFFFFF, 0xFF000001}), wordsOf(*opaque));
}

TEST(Image, CreateImageRejectsImpossibleSizes) {
    const Words one = {1};
    EXPECT_EQ(nullptr, createImage(one.data(), -1, 1, false));
    EXPECT_EQ(nullptr, createImage(one.data(), 1, -5, false));
    EXPECT_EQ(nullptr, createImage(nullptr, 4, 4, false));
    // Sizes whose word count overflows or exceeds any sane image.
    EXPECT_EQ(nullptr, createImage(one.data(), 1 << 20, 1 << 20, false));
    // 65536 × 65537 is 2^32 + 65536 words, which wraps to 65536 in 32 bits. (1<<20)² is 2^40,
    // which wraps to 0. A product checked only after wrapping would pass these sizes.
    EXPECT_EQ(nullptr, createImage(one.data(), 65536, 65537, false));
    // A constructor cannot return null, so a refused size leaves a 0×0 image.
    Image tooLarge(1 << 20, 1 << 20);
    EXPECT_EQ(0, tooLarge.width());
    EXPECT_EQ(0, tooLarge.height());
}

TEST(Image, FlipVerticalSwapsRowsAroundTheMiddle) {
    const struct {
        int width, height;
        Words before, after;
    } cases[] = {
        {3, 1, {1, 2, 3}, {1, 2, 3}},
        {2, 2, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {1, 4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {0, 0, {}, {}},
    };
    // Source row r lands on row height−1−r. An odd height keeps its middle row, as in 2×3 where
    // 3,4 stays put. One row or zero rows leave the words unchanged.
    for (const auto& c : cases) {
        Image image(c.width, c.height);
        std::copy(c.before.begin(), c.before.end(), image.pixels());
        image.flipVertical();
        EXPECT_EQ(c.after, wordsOf(image)) << c.width << "x" << c.height;
    }
}

// Each target index j reads source index j × old / new, truncated. For 3×2→1×3 the rows are 0,
// 2/3→0 and 4/3→1, which gives 1, 1, 4. For 2×2→3×1 the columns are 0, 0 and 1, which gives 1, 1,
// 2.
TEST(Image, ResampleTakesNearestPixelByTruncation) {
    const Words twoByTwo = {1, 2, 3, 4};
    const Words threeByTwo = {1, 2, 3, 4, 5, 6};
    const struct {
        const Words* source;
        int width, height, newWidth, newHeight;
        Words expected;
    } cases[] = {
        {&twoByTwo, 2, 2, 4, 4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {&twoByTwo, 2, 2, 1, 1, {1}},
        {&twoByTwo, 2, 2, 2, 2, {1, 2, 3, 4}},
        {&twoByTwo, 2, 2, 3, 1, {1, 1, 2}},
        // 1/2 x 3 = 1.5 truncates to column 1.
        {&threeByTwo, 3, 2, 2, 2, {1, 2, 4, 5}},
        {&threeByTwo, 3, 2, 2, 1, {1, 2}},
        {&threeByTwo, 3, 2, 1, 3, {1, 1, 4}},
        {&threeByTwo, 3, 2, 6, 1, {1, 1, 2, 2, 3, 3}},
        {&threeByTwo, 3, 2, 0, 0, {}},
    };
    for (const auto& c : cases) {
        auto image = makeImage(*c.source, c.width, c.height);
        image->resample(c.newWidth, c.newHeight);
        EXPECT_EQ(c.newWidth, image->width());
        EXPECT_EQ(c.newHeight, image->height());
        EXPECT_EQ(c.expected, wordsOf(*image))
            << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight;
    }
}

// Pixel k holds k, so each result word is its source index. The last column reads 1023 × 479 /
// 1024 ≈ 478.5 → 478, and the last row reads 511 × 359 / 512 ≈ 358.3 → 358. Both stay below the
// source bounds.
TEST(Image, ResampleOfLargeSizesStaysInsideTheSource) {
    // Odd sizes where j / W * width comes closest to width.
    Image image(479, 359);
    for (int k = 0; k < 479 * 359; ++k) image.pixels()[k] = static_cast<uint32_t>(k);
    image.resample(1024, 512);
    ASSERT_EQ(1024, image.width());
    EXPECT_EQ(0u, image.pixels()[0]);
    EXPECT_EQ(static_cast<uint32_t>(478), image.pixels()[1023]);
    EXPECT_EQ(static_cast<uint32_t>(358 * 479 + 478), image.pixels()[1024 * 512 - 1]);
}

// With no source pixel to read, every target word is 0.
TEST(Image, ResampleOfAnEmptyImageGivesBlackPixels) {
    Image image(0, 0);
    image.resample(2, 2);
    EXPECT_EQ(Words(4, 0u), wordsOf(image));
}

// Without the key, every top byte becomes alpha, and 176 is 0xB0. With the key, a word whose low
// 24 bits are zero becomes 0x00000000 whatever its alpha was, so 0xFF000000 turns fully clear.
// 0x00000001 counts as a colour and gets alpha.
TEST(Image, SetAlphaWithAndWithoutKeyBlack) {
    const Words source = {0x00000000, 0x00808080, 0xFF000000, 0x40FF0000, 0x00000001};
    const struct {
        int alpha;
        bool keyBlack;
        Words expected;
    } cases[] = {
        {176, false, {0xB0000000, 0xB0808080, 0xB0000000, 0xB0FF0000, 0xB0000001}},
        {255, true, {0x00000000, 0xFF808080, 0x00000000, 0xFFFF0000, 0xFF000001}},
        {128, true, {0x00000000, 0x80808080, 0x00000000, 0x80FF0000, 0x80000001}},
        {0, false, {0x00000000, 0x00808080, 0x00000000, 0x00FF0000, 0x00000001}},
    };
    for (const auto& c : cases) {
        auto image = makeImage(source, 5, 1);
        image->setAlpha(c.alpha, c.keyBlack);
        EXPECT_EQ(c.expected, wordsOf(*image)) << c.alpha << " " << c.keyBlack;
    }
}
