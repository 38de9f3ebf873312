// Textures on a real GL: power-of-two storage, alpha edits reaching GL, screen
// rectangles landing on the right pixels upright, render-target copies.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "math/Matrix.h"
#include "resources/Image.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Colours as 0xRRGGBB without alpha, compared with readRgb results or with words masked or
// combined with an alpha byte.
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t green = 0x00FF00;
constexpr uint32_t blue = 0x0000FF;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;

// A picture in four quadrants: red and green on top, blue and white below.
bool makeQuadrants(const TemporaryFolder& folder, const std::string& name, int width, int height) {
    // The size of one quadrant; for example, 640 by 480 gives "320x240".
    const std::string half = std::to_string(width / 2) + "x" + std::to_string(height / 2);
    // ImageMagick's +append puts two solid tiles side by side and -append stacks the two strips.
    // PNG32 asks for 8-bit RGBA output. Success is a non-empty result from makeImage.
    return !makeImage("\\( -size " + half + " xc:'#ff0000' xc:'#00ff00' +append \\) \\( -size " +
                          half + " xc:'#0000ff' xc:'#ffffff' +append \\) -append",
                      "PNG32:" + name, folder.path())
                .empty();
}

// Level 0 of the texture as GL holds it: textureWidth x textureHeight words
// 0xAARRGGBB, GL's bottom row first.
std::vector<uint32_t> readTextureLevel(Texture* texture) {
    // Sized from the storage dimensions, not the picture's, and widened to size_t before
    // multiplying.
    std::vector<uint32_t> words(static_cast<size_t>(texture->getTextureWidth()) *
                                texture->getTextureHeight());
    glBindTexture(GL_TEXTURE_2D, texture->getGlName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_BGRA bytes read as one word per texel give 0xAARRGGBB on a little-endian host; the
    // alignment of 1 only rules out row padding.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    return words;
}

}  // namespace

TEST(NextPowerOfTwo, RoundsUpToThePowerOfTwoAtOrAbove) {
    const struct {
        int n, expected;
    } cases[] = {{0, 0},     {1, 1},     {2, 2},      {3, 4},      {5, 8},
                 {480, 512}, {512, 512}, {513, 1024}, {640, 1024}, {1 << 30, 1 << 30},
                 {-3, 0}};
    // Exact powers stay as they are, 513 goes up to 1024, and zero or negative inputs give 0, as
    // does 0 itself.
    for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c.n), c.expected) << c.n;
}

// A 640 by 480 picture is stretched, not padded, over 1024 by 512 storage. Its quadrant borders
// therefore fall on storage row 256 and column 512.
TEST(TextureStorage, PictureIsStretchedOverPowerOfTwoStorageBottomRowFirst) {
    TemporaryFolder folder;
    ASSERT_TRUE(makeQuadrants(folder, "quad.png", 640, 480));
    CurrentFolder current(folder.path());
    ASSERT_TRUE(runInEngine([](Engine&) {
        Texture* texture = loadTexture(false, "quad.png", false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), 640);
        EXPECT_EQ(texture->getHeight(), 480);
        EXPECT_EQ(texture->getTextureWidth(), 1024);
        EXPECT_EQ(texture->getTextureHeight(), 512);
        EXPECT_FALSE(texture->isSingleLevel());

        // Storage row 0 is the picture's bottom row; the quadrant borders fall
        // on the storage's middle row and column.
        const uint32_t* words = texture->lock();
        // Storage rows are 1024 words wide.
        auto at = [&](int row, int column) { return words[row * 1024 + column]; };
        const struct {
            int row, column;
            uint32_t expected;
        } cases[] = {{0, 0, blue},  {0, 511, blue},  {0, 512, white},   {255, 1023, white},
                     {256, 0, red}, {511, 511, red}, {256, 512, green}, {511, 1023, green}};
        for (const auto& c : cases)
            EXPECT_EQ(at(c.row, c.column), 0xFF000000u | c.expected) << c.row << "," << c.column;

        // GL's level 0 must match the CPU copy word for word.
        EXPECT_EQ(readTextureLevel(texture), std::vector<uint32_t>(words, words + 1024 * 512));

        // Deleting the texture must release its GL name.
        const unsigned name = texture->getGlName();
        EXPECT_TRUE(glIsTexture(name));
        delete texture;
        EXPECT_FALSE(glIsTexture(name));
    }));
}

TEST(TextureStorage, SourceAlphaIsForcedOpaqueInBothUploadPaths) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // Top row first, as images deliver them; storage is bottom row first.
        const uint32_t source[4] = {0x00123456, 0x80ABCDEF, 0x00000000, 0x01FFFFFF};
        // The source's bottom row, 0x00000000 and 0x01FFFFFF, comes first in storage. Each alpha
        // byte is replaced by 0xFF whatever it was.
        const std::vector<uint32_t> expected = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFABCDEF};
        for (bool singleLevel : {true, false}) {
            Texture* texture = createTexture(singleLevel, source, 2, 2);
            ASSERT_NE(texture, nullptr);
            const uint32_t* words = texture->lock();
            EXPECT_EQ(std::vector<uint32_t>(words, words + 4), expected) << singleLevel;
            EXPECT_EQ(readTextureLevel(texture), expected) << singleLevel;

            // Only the mipmapped texture has a level 1.
            GLint levelOneWidth = 0;
            glBindTexture(GL_TEXTURE_2D, texture->getGlName());
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
            // A 2x2 mipmapped texture has a 1-texel level 1; the single-level one has none, so GL
            // reports width 0.
            EXPECT_EQ(levelOneWidth, singleLevel ? 0 : 1);
            delete texture;
        }
    }));
}

// Pictures already at their storage size skip the copy and the resample; the
// words they store must be the ones the image path gives every other picture.
TEST(TextureStorage, PicturesAtStorageSizeStoreWhatTheImagePathGives) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // Every size here is already a power of two, so these pictures take the shortcut.
        const struct { int width, height; } cases[] = {{8, 4}, {1, 16}, {16, 1}, {64, 64}};
        uint32_t seed = 12345;
        for (const auto& c : cases) {
            std::vector<uint32_t> source(static_cast<size_t>(c.width) * c.height);
            // A linear congruential sequence gives varied words, alpha included, so any unhandled
            // channel or row order shows up.
            for (uint32_t& word : source) word = seed = seed * 1664525u + 1013904223u;
            Image* image = createImage(source.data(), c.width, c.height, true);
            ASSERT_NE(image, nullptr);
            // The expected words come from the image path itself: flipped to bottom row first,
            // then resampled to the same size.
            image->flipVertical();
            image->resample(c.width, c.height);
            const std::vector<uint32_t> expected(image->pixels(), image->pixels() + source.size());
            delete image;

            Texture* texture = createTexture(false, source.data(), c.width, c.height);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(readTextureLevel(texture), expected) << c.width << "x" << c.height;
            const uint32_t* words = texture->lock();
            EXPECT_EQ(std::vector<uint32_t>(words, words + source.size()), expected)
                << c.width << "x" << c.height;
            delete texture;
        }
    }));
}

TEST(TextureStorage, MipmapChainIsWholeAndEndsAtItsOneTexelLevel) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // Storage sizes are powers of two; the chain halves the larger side.
        const struct {
            int width, height, lastLevel;
        } cases[] = {{512, 512, 9}, {512, 256, 9}, {640, 480, 10}, {3, 5, 3}, {1, 1, 0}};
        for (const auto& c : cases) {
            std::vector<uint32_t> source(static_cast<size_t>(c.width) * c.height, 0xFF336699u);
            Texture* texture = createTexture(false, source.data(), c.width, c.height);
            ASSERT_NE(texture, nullptr);
            glBindTexture(GL_TEXTURE_2D, texture->getGlName());
            GLint maxLevel = -1, lastWidth = 0, lastHeight = 0, beyond = -1, minFilter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel, GL_TEXTURE_WIDTH, &lastWidth);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel, GL_TEXTURE_HEIGHT, &lastHeight);
            // The level after the last must not exist, so GL reports width 0 for it.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, c.lastLevel + 1, GL_TEXTURE_WIDTH, &beyond);
            EXPECT_EQ(maxLevel, c.lastLevel) << c.width << "x" << c.height;
            EXPECT_EQ(lastWidth, 1) << c.width << "x" << c.height;
            EXPECT_EQ(lastHeight, 1) << c.width << "x" << c.height;
            EXPECT_EQ(beyond, 0) << c.width << "x" << c.height;
            // The minifying filter is expected to stay GL_LINEAR even with a full chain.
            EXPECT_EQ(minFilter, GL_LINEAR) << c.width << "x" << c.height;
            // Level 0 is what was given, whatever the chain's length.
            EXPECT_EQ(readTextureLevel(texture).front(), 0xFF336699u) << c.width << "x" << c.height;
            delete texture;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }));
}

TEST(TextureStorage, EmptyTextureIsZeroedAndRegistered) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // 3 by 5 rounds up to 4 by 8 storage, so 32 texels, all zero.
        Texture* texture = createTexture(true, 3, 5);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getTextureWidth(), 4);
        EXPECT_EQ(texture->getTextureHeight(), 8);
        EXPECT_EQ(readTextureLevel(texture), std::vector<uint32_t>(32, 0u));
        // Left to the engine's releaseAll: it must find the texture still listed.
    }));
}

// Each size here is either too large to store or negative. Each call must print exactly one line
// and still return an object with zero sizes, on which setAlpha and draw can be called without
// harm.
TEST(TextureStorage, UnstorableSizesGiveAnEmptyTextureWithOneLine) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        const uint32_t pixel = 0xFFFFFFFF;
        const struct {
            int width, height;
            const char* message;
        } cases[] = {
            {20000, 4, "texture: cannot store a 20000x4 texture\n"},
            {9000, 9000, "texture: cannot store a 9000x9000 texture\n"},
            {-1, 1, "texture: cannot store a -1x1 texture\n"},
            {2147483647, 1, "texture: cannot store a 2147483647x1 texture\n"},
        };
        for (const auto& c : cases) {
            // gtest's stderr capture compares the full output, so a second line or a missing
            // newline fails.
            testing::internal::CaptureStderr();
            Texture* texture = createTexture(false, &pixel, c.width, c.height);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getWidth(), 0);
            EXPECT_EQ(texture->getTextureWidth(), 0);
            texture->setAlpha(255, true);
            texture->draw(0, 0);
            delete texture;
        }
    }));
}

TEST(TextureAlpha, SetAlphaKeysBlackAndRefreshesGl) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // One row, so storage order equals source order.
        const uint32_t source[4] = {0x00000000, 0xFF808080, 0x7F102030, 0xFF000001};
        const struct {
            int alpha;
            bool keyBlack;
            std::vector<uint32_t> expected;
        } cases[] = {
            {128, true, {0x00000000, 0x80808080, 0x80102030, 0x80000001}},
            {128, false, {0x80000000, 0x80808080, 0x80102030, 0x80000001}},
            {176, false, {0xB0000000, 0xB0808080, 0xB0102030, 0xB0000001}},
            {255, true, {0x00000000, 0xFF808080, 0xFF102030, 0xFF000001}},
        };
        for (const auto& c : cases) {
            // Both upload paths, single level and mipmapped, must send the edit on to GL.
            for (bool singleLevel : {true, false}) {
                Texture* texture = createTexture(singleLevel, source, 4, 1);
                ASSERT_NE(texture, nullptr);
                texture->setAlpha(c.alpha, c.keyBlack);
                const uint32_t* words = texture->lock();
                EXPECT_EQ(std::vector<uint32_t>(words, words + 4), c.expected)
                    << c.alpha << " " << c.keyBlack;
                EXPECT_EQ(readTextureLevel(texture), c.expected) << c.alpha << " " << c.keyBlack;
                delete texture;
            }
        }
    }));
}

TEST(TextureAlpha, UnlockUploadsEditsAndLeavesTheTextureBound) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        // Two zeroed 2x2 textures: one to edit, one to leave bound before the unlock.
        Texture* texture = createTexture(false, 2, 2);
        Texture* other = createTexture(false, 2, 2);
        uint32_t* words = texture->lock();
        words[3] = 0xFF00FF00;
        // Lock hands out the CPU words only. GL still holds zero until unlock.
        EXPECT_EQ(readTextureLevel(texture)[3], 0u) << "lock alone must not reach GL";
        // Another texture is bound, so the check below shows that unlock binds the edited texture
        // itself.
        glBindTexture(GL_TEXTURE_2D, other->getGlName());
        texture->unlock();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), texture->getGlName());
        EXPECT_EQ(readTextureLevel(texture)[3], 0xFF00FF00u);
    }));
}

TEST(TextureDrawing, DrawPutsTheImageUprightAtItsWindowPosition) {
    TemporaryFolder folder;
    ASSERT_TRUE(makeQuadrants(folder, "quad.png", 64, 32));
    CurrentFolder current(folder.path());
    // With and without multitexture: drawRect clears stage 1 either way.
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "multitexture" : "one texture unit");
        HarnessOptions options;
        options.width = 160;
        options.height = 120;
        // extendedFeatures switches multitexture support on or off for the harness window.
        options.extendedFeatures = extended;
        ASSERT_TRUE(runInEngine(
            [](Engine& engine) {
                engine.setClearColor(0xFF000000);
                engine.clear(ClearFlag::colour);
                Texture* texture = loadTexture(false, "quad.png", true);
                ASSERT_NE(texture, nullptr);
                // The 64 by 32 picture lands with its top-left corner at window pixel (10, 20). It
                // covers x from 10 to 73 and y from 20 to 51, with red at the top. (41, 35) and
                // (42, 36) sit on either side of the quadrant corner.
                texture->draw(10, 20);
                // The bottom-left quadrant alone, stretched over 32 x 32 pixels.
                texture->drawRect(100, 60, 132, 92, 0.0f, 0.0f, 0.5f, 0.5f);

                const struct {
                    int x, y;
                    uint32_t expected;
                } cases[] = {
                    {10, 20, red},    {73, 20, green},  {10, 51, blue},  {73, 51, white},
                    {41, 35, red},    {42, 36, white},  {9, 20, black},  {74, 20, black},
                    {10, 19, black},  {10, 52, black},  {74, 52, black}, {102, 62, blue},
                    {116, 76, blue},  {129, 89, blue},  {99, 76, black}, {132, 76, black},
                    {116, 59, black}, {116, 92, black},
                };
                for (const auto& c : cases)
                    EXPECT_LE(channelDistance(readRgb(c.x, c.y), c.expected), 16)
                        << c.x << "," << c.y << " " << std::hex << readRgb(c.x, c.y);
            },
            options));
    }
}

// Drawing must leave the matrix mode, the texture stage, the tracked states and both matrices as
// they were. Only the current colour is left white.
TEST(TextureDrawing, DrawRectRestoresStatesMatricesAndStage) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        Texture* texture = createTexture(false, 8, 8);
        Texture* stageOne = createTexture(false, 8, 8);
        engine.setTextureStage(1);
        engine.setTexture(stageOne);
        engine.setMatrixMode(MatrixMode::projection);
        Matrix projection;
        projection.m[0] = 2.0f;
        engine.loadMatrix(projection);
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadIdentity();
        engine.translate(1.0f, 2.0f, 3.0f);
        const Matrix modelview = engine.getMatrix();
        // In the value table these names are depth 1, culling 23, blend 25 and texturing 31, the
        // values read back after the draw.
        engine.setRenderState(RenderState::depth, RenderState::depthLess);
        engine.setRenderState(RenderState::culling, RenderState::cullBackCounterClockwise);
        engine.setRenderState(RenderState::blend, RenderState::blendOff);
        engine.setRenderState(RenderState::texturing, RenderState::texturingOff);
        engine.setMatrixMode(MatrixMode::projection);
        glColor4f(0.5f, 0.25f, 0.0f, 1.0f);

        texture->draw(0, 0);

        // Projection was the current mode before the draw, and it is still the one reported here.
        EXPECT_EQ(engine.getMatrixMode(), 0);
        EXPECT_EQ(engine.getTextureStage(), 1);
        const int types[] = {0, 3, 4, 5};
        const int values[] = {1, 23, 25, 31};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(engine.getRenderState(types[k]), values[k]);
        EXPECT_EQ(engine.getMatrix().m[0], 2.0f);
        engine.setMatrixMode(MatrixMode::modelView);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(engine.getMatrix().m[k], modelview.m[k]) << k;

        float colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[1], 1.0f);
        EXPECT_EQ(colour[2], 1.0f);
        // Stage 0 keeps the drawn texture; stage 1 lost its texture.
        engine.setTextureStage(0);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), texture->getGlName());
        engine.setTextureStage(1);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        engine.setTextureStage(0);
    }));
}

TEST(RenderTarget, CopiesIntoTheTextureOnlyWhenSwitchedAway) {
    HarnessOptions options;
    options.width = 128;
    options.height = 96;
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            // A 64 by 64 single-level target that starts with zero words; a second texture is used
            // to watch the binding.
            Texture* target = createTexture(true, 64, 64);
            Texture* other = createTexture(true, 4, 4);
            ASSERT_NE(target, nullptr);
            auto viewport = [] {
                GLint v[4] = {};
                glGetIntegerv(GL_VIEWPORT, v);
                return std::vector<int>(v, v + 4);
            };
            auto targetColours = [&] {
                std::vector<uint32_t> level = readTextureLevel(target);
                // The alpha byte is masked off, so only the colours rendered into the target are
                // compared.
                for (uint32_t& word : level) word &= 0xFFFFFF;
                return level;
            };
            auto filled = [](uint32_t colour) { return std::vector<uint32_t>(64 * 64, colour); };
            auto clearTo = [&](uint32_t colour) {
                engine.setClearColor(0xFF000000 | colour);
                engine.clear(ClearFlag::colour);
            };

            // Choosing a target sets the viewport to the target's size. The red clear stays in the
            // framebuffer, so the texture is still zero.
            engine.setRenderTarget(target);
            EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 64, 64}));
            clearTo(red);
            EXPECT_EQ(targetColours(), filled(0));

            // The same target again: the red frame is copied, the target stays.
            glBindTexture(GL_TEXTURE_2D, other->getGlName());
            engine.setRenderTarget(target);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(static_cast<unsigned>(bound), other->getGlName());
            EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 64, 64}));
            EXPECT_EQ(targetColours(), filled(red));

            // The green clear reaches the texture only when the target is switched away, to
            // nullptr, which also restores the 128 by 96 window viewport.
            clearTo(green);
            EXPECT_EQ(targetColours(), filled(red));
            engine.setRenderTarget(nullptr);
            EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 128, 96}));
            EXPECT_EQ(targetColours(), filled(green));
            // The CPU copy is not touched by render-target copies.
            EXPECT_EQ(target->lock()[0], 0u);

            // No target current: only the viewport is reset.
            engine.setViewport(5, 5, 10, 10);
            clearTo(blue);
            engine.setRenderTarget(nullptr);
            EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 128, 96}));
            EXPECT_EQ(targetColours(), filled(green));
        },
        options));
}

TEST(TextureLoading, UnreadableFilesGiveNullWithOneLine) {
    TemporaryFolder folder;
    // An 8-byte PNG signature followed by 20 bytes of text. The explicit length of 28 fixes the
    // byte count.
    folder.write("junk.png", std::string("\x89PNG\r\n\x1a\nnot really a picture", 28));
    ASSERT_FALSE(makeImage("-size 16x16 xc:red", "good.png", folder.path()).empty());
    const std::vector<uint8_t> good = readFileBytes(folder.file("good.png"));
    // The cut file keeps the first 60 bytes of a real PNG.
    ASSERT_GT(good.size(), 60u);
    folder.write("cut.png", std::vector<uint8_t>(good.begin(), good.begin() + 60));
    CurrentFolder current(folder.path());
    ASSERT_TRUE(runInEngine([](Engine&) {
        const struct {
            const char* name;
            const char* message;
        } cases[] = {
            {"missing.png", "image: cannot read \"missing.png\"\n"},
            {"junk.png", "image: cannot decode \"junk.png\": is cut short or has a broken chunk\n"},
            {"cut.png", "image: cannot decode \"cut.png\": is cut short or has a broken chunk\n"},
        };
        for (const auto& c : cases) {
            testing::internal::CaptureStderr();
            Texture* texture = loadTexture(false, c.name, true);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            EXPECT_EQ(texture, nullptr) << c.name;
        }
        Texture* texture = loadTexture(false, "good.png", true);
        ASSERT_NE(texture, nullptr);
        // A red 16 by 16 picture loads with its first word opaque red, 0xFFFF0000.
        EXPECT_EQ(texture->lock()[0], 0xFFFF0000u);
    }));
}

TEST(TextureStorage, CopyOfAPictureOutlivesRenderTargetUse) {
    // The CPU copy is made on demand; a render-target copy into the texture
    // must not become what lock returns.
    HarnessOptions options;
    options.width = 64;
    options.height = 64;
    ASSERT_TRUE(runInEngine(
        [](Engine& engine) {
            std::vector<uint32_t> source(16 * 16);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203u);
            Texture* texture = createTexture(true, source.data(), 16, 16);
            ASSERT_NE(texture, nullptr);
            // Rendering red into the texture and switching away fills its GL level with red.
            engine.setRenderTarget(texture);
            engine.setClearColor(0xFFFF0000u);
            engine.clear(ClearFlag::colour);
            engine.setRenderTarget(nullptr);
            EXPECT_EQ(readTextureLevel(texture), std::vector<uint32_t>(16 * 16, 0xFFFF0000u));

            // Lock still answers from the source picture, not from GL's red copy.
            const uint32_t* words = texture->lock();
            // Bottom row first: the source's last row comes first.
            EXPECT_EQ(words[0], source[15 * 16]);
            EXPECT_EQ(words[16 * 16 - 1], source[15]);
            // Unlock uploads the CPU copy, so GL's level 0 goes back to the source words.
            texture->unlock();
            EXPECT_EQ(readTextureLevel(texture)[0], source[15 * 16]);
            delete texture;
        },
        options));
}
