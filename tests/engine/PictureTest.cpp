// A picture of a fixed shape in a window of any shape: the largest centred
// area of that shape, black bars around it whatever is drawn or cleared,
// screen rectangles and render targets inside it, and a render target larger
// than the picture copied whole.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "tests/support/EngineHarness.h"

namespace {

constexpr uint32_t red = 0xFF0000;
constexpr uint32_t green = 0x00FF00;
constexpr uint32_t black = 0x000000;

struct Area {
    int left, top, width, height;
    bool operator==(const Area& other) const {
        return left == other.left && top == other.top && width == other.width &&
               height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Area& area) {
    return out << area.width << "x" << area.height << "+" << area.left << "+" << area.top;
}

// Runs `body` in one frame of a window of the given size with a 4:3 picture.
bool inPicture(int width, int height, std::function<void(Engine&)> body) {
    HarnessEngine engine(std::move(body));
    engine.setPictureAspect(4, 3);
    HarnessOptions options;
    options.width = width;
    options.height = height;
    return runEngine(engine, options);
}

// The colours of the whole window, top row first, without alpha.
std::vector<uint32_t> windowColours(Engine& engine) {
    std::vector<uint32_t> pixels =
        engine.readPixels(0, 0, engine.getWindowWidth(), engine.getWindowHeight());
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// How many pixels of the window are not `inside` within the area and not
// black outside it.
int strayPixels(Engine& engine, const Area& area, uint32_t inside) {
    const std::vector<uint32_t> pixels = windowColours(engine);
    const int width = engine.getWindowWidth();
    int stray = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        const bool in = x >= area.left && x < area.left + area.width && y >= area.top &&
                        y < area.top + area.height;
        if (pixels[i] != (in ? inside : black)) ++stray;
    }
    return stray;
}

TEST(Picture, IsTheLargestCentredAreaOfItsShape) {
    const struct {
        int width, height;
        Area picture;
    } rows[] = {
        {128, 96, {0, 0, 128, 96}},   // the picture's own shape: the whole window
        {160, 90, {20, 0, 120, 90}},  // wider: bars left and right
        {96, 128, {0, 28, 96, 72}},   // taller: bars above and below
        {100, 70, {3, 0, 93, 70}},    // no whole 4:3 size: 93.3 wide, rounded down
        {101, 48, {18, 0, 64, 48}},   // an odd bar: the extra pixel goes right
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        EXPECT_TRUE(inPicture(row.width, row.height, [&](Engine& engine) {
            const Area picture{engine.getPictureLeft(), engine.getPictureTop(), engine.getWidth(),
                               engine.getHeight()};
            EXPECT_EQ(picture, row.picture);
            EXPECT_EQ(engine.getWindowWidth(), row.width);
            EXPECT_EQ(engine.getWindowHeight(), row.height);

            // A clear in any colour and a screen rectangle over the whole
            // picture fill the picture and nothing else.
            engine.setClearColor(0xFF000000 | red);
            engine.clear(ClearFlag::colour | ClearFlag::depth);
            EXPECT_EQ(strayPixels(engine, picture, red), 0);
            const uint32_t greenWord = 0xFF000000 | green;
            Texture* texture = engine.createTexture(true, &greenWord, 1, 1);
            texture->drawRect(0, 0, engine.getWidth(), engine.getHeight(), 0, 0, 1, 1);
            EXPECT_EQ(strayPixels(engine, picture, green), 0);

            // setViewport counts from the picture's corner.
            engine.setViewport(2, 3, 10, 11);
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[0], picture.left + 2);
            EXPECT_EQ(viewport[1], row.height - picture.top - 3 - 11);
        }));
    }
}

TEST(Picture, EveryFrameStartsWithBlackBarsWhateverTheFrameBeforeLeft) {
    HarnessEngine engine([](Engine& e, int frame, float) {
        if (frame > 0) {
            // Only the bars: what the picture holds is the frame's to clear.
            const std::vector<uint32_t> pixels = windowColours(e);
            int lit = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const int x = static_cast<int>(i) % e.getWindowWidth();
                if ((x < e.getPictureLeft() || x >= e.getPictureLeft() + e.getWidth()) &&
                    pixels[i] != black)
                    ++lit;
            }
            EXPECT_EQ(lit, 0) << "frame " << frame;
        }
        // White over the whole window, past the engine, and a colour mask
        // that would keep a clear from reaching red.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        e.setColorMask(false, true, true, true);
        return frame < 2;
    });
    engine.setPictureAspect(4, 3);
    HarnessOptions options;
    options.width = 160;
    options.height = 90;
    EXPECT_TRUE(runEngine(engine, options));
    EXPECT_EQ(engine.framesRun(), 3);
}

TEST(Picture, RenderTargetsLieInThePictureAndOneLargerIsCopiedWhole) {
    // 160x90 holds a 120x90 picture: a 64x64 target fits in its corner, a
    // 128x128 one does not and is drawn into a frame of its own.
    for (const int side : {64, 128}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(inPicture(160, 90, [&](Engine& engine) {
            Texture* target = engine.createTexture(true, nullptr, side, side);
            engine.setClearColor(0xFF000000 | red);
            engine.clear(ClearFlag::colour);
            engine.setRenderTarget(target);
            engine.setClearColor(0xFF000000 | green);
            engine.clear(ClearFlag::colour | ClearFlag::depth);
            engine.setRenderTarget(nullptr);

            std::vector<uint32_t> level(static_cast<size_t>(side) * side);
            glBindTexture(GL_TEXTURE_2D, target->getGlName());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
            int notGreen = 0;
            for (uint32_t word : level)
                if ((word & 0xFFFFFF) != green) ++notGreen;
            EXPECT_EQ(notGreen, 0);

            // The bars stay black. A clear while the target is drawn in the
            // picture clears the picture, as it cleared the whole window
            // before; one into a frame of its own leaves the picture red.
            const std::vector<uint32_t> pixels = windowColours(engine);
            EXPECT_EQ(strayPixels(engine, {20, 0, 120, 90}, side == 64 ? green : red), 0);
            EXPECT_EQ(pixels[0], black);
        }));
    }
}

}  // namespace
