// GL test harness: a HarnessEngine that runs test code inside its frames and
// the frame-buffer read-back (colour, depth, stencil) with a top-left origin.
#include "tests/support/EngineHarness.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

HarnessEngine::HarnessEngine(std::function<void(Engine&)> once)
    : body([once = std::move(once)](Engine& engine, int, float) {
          once(engine);
          return false;
      }) {}

HarnessEngine::HarnessEngine(FrameBody body) : body(std::move(body)) {}

void HarnessEngine::onUpdate(float dtSeconds) {
    bool more = body ? body(*this, frames, dtSeconds) : false;
    ++frames;
    if (!more) quit();
}

bool runEngine(HarnessEngine& engine, const HarnessOptions& options) {
    engine.run(options.width, options.height, false, "test", options.vsync,
               options.extendedFeatures);
    if (engine.failed()) {
        std::fprintf(stderr,
                     "harness: the engine could not open its window "
                     "(run the tests under scripts/with-display)\n");
        return false;
    }
    return engine.framesRun() > 0;
}

bool runInEngine(std::function<void(Engine&)> body, const HarnessOptions& options) {
    HarnessEngine engine(std::move(body));
    return runEngine(engine, options);
}

bool runFrames(HarnessEngine::FrameBody body, const HarnessOptions& options) {
    HarnessEngine engine(std::move(body));
    return runEngine(engine, options);
}

namespace {

// A width x height block of one GL read-back format whose top-left corner is
// (x, y), top row first. GL's rows run bottom-up from the window's lower edge.
template <typename Value>
std::vector<Value> readBlock(int x, int y, int width, int height, GLenum format, GLenum type) {
    std::vector<Value> block(static_cast<size_t>(width) * height);
    if (block.empty()) return block;
    Engine* engine = currentEngine();
    int windowHeight = engine ? engine->getWindowHeight() : 0;
    std::vector<Value> rows(block.size());
    // An off-screen frame (a bound framebuffer object) has no back buffer.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, windowHeight - y - height, width, height, format, type, rows.data());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            block[static_cast<size_t>(row) * width + column] =
                rows[static_cast<size_t>(height - 1 - row) * width + column];
    return block;
}

}  // namespace

std::vector<uint32_t> readPixels(int x, int y, int width, int height) {
    // Colour comes through the engine's own read-back; depth and stencil,
    // which only tests look at, are read here.
    Engine* engine = currentEngine();
    return engine ? engine->readPixels(x, y, width, height)
                  : std::vector<uint32_t>(static_cast<size_t>(std::max(width * height, 0)));
}

std::vector<float> readDepths(int x, int y, int width, int height) {
    return readBlock<float>(x, y, width, height, GL_DEPTH_COMPONENT, GL_FLOAT);
}

float readDepth(int x, int y) { return readDepths(x, y, 1, 1)[0]; }

int readStencil(int x, int y) { return readBlock<GLint>(x, y, 1, 1, GL_STENCIL_INDEX, GL_INT)[0]; }

uint32_t readPixel(int x, int y) { return readPixels(x, y, 1, 1)[0]; }

uint32_t readRgb(int x, int y) { return readPixel(x, y) & 0x00FFFFFFu; }

int channelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int difference =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (difference > largest) largest = difference;
    }
    return largest;
}
