// Texture: the half of the engine's textures that makes no GL call of its own.
// Drawing as a screen rectangle goes through the current engine's slots only,
// so any engine (or a recording test subclass) sees exactly the calls made
// here; setAlpha edits the CPU copy, and the free functions create and load.
#include "engine/Texture.h"

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Vertex.h"
#include "math/Matrix.h"
#include "resources/Image.h"

namespace {

Vertex corner(float x, float y, float u, float v) {
    Vertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.colour = 0xFFFFFFFFu;
    vertex.u0 = vertex.u1 = u;
    vertex.v0 = vertex.v1 = v;
    return vertex;
}

}  // namespace

void Texture::drawRect(int left, int top, int right, int bottom, float uLeft, float vBottom,
                       float uRight, float vTop) {
    Engine* engine = currentEngine();
    if (!engine || engine->getWidth() <= 0 || engine->getHeight() <= 0) return;

    // Stage 1 may still carry a texture from a mesh; it would modulate the quad.
    const int stage = engine->getTextureStage();
    engine->setTextureStage(1);
    engine->setTexture(nullptr);
    engine->setTextureStage(0);

    const int matrixMode = engine->getMatrixMode();
    engine->pushRenderStates();

    // At distance 1 a 90-degree field of view with aspect 1 spans -1..1 on both
    // axes, so window pixels map linearly onto normalised coordinates.
    engine->setMatrixMode(MatrixMode::projection);
    engine->pushMatrix();
    Matrix projection;
    projection.setPerspective(0.00001f, 900000.0f, 90.0f, 1.0f);
    engine->loadMatrix(projection);
    engine->setMatrixMode(MatrixMode::modelView);
    engine->pushMatrix();

    engine->setRenderState(RenderState::culling, RenderState::cullOff);
    engine->setRenderState(RenderState::depth, RenderState::depthOff);

    const float w = static_cast<float>(engine->getWidth());
    const float h = static_cast<float>(engine->getHeight());
    const float x0 = 2.0f * left / w - 1.0f;
    const float x1 = 2.0f * right / w - 1.0f;
    const float y0 = 1.0f - 2.0f * top / h;
    const float y1 = 1.0f - 2.0f * bottom / h;

    engine->loadIdentity();
    engine->translate(0.0f, 0.0f, -1.0f);

    engine->setTextureStage(0);
    engine->setRenderState(RenderState::texturing, RenderState::texturingRepeat);
    engine->setTexture(this);

    const Vertex first[3] = {corner(x1, y1, uRight, vBottom), corner(x0, y1, uLeft, vBottom),
                             corner(x1, y0, uRight, vTop)};
    const Vertex second[3] = {corner(x0, y0, uLeft, vTop), corner(x0, y1, uLeft, vBottom),
                              corner(x1, y0, uRight, vTop)};
    engine->drawTriangle(first);
    engine->drawTriangle(second);

    engine->popMatrix();
    engine->setMatrixMode(MatrixMode::projection);
    engine->popMatrix();
    engine->popRenderStates();
    engine->setMatrixMode(matrixMode);
    engine->setTextureStage(stage);
}

void Texture::draw(int x, int y) {
    drawRect(x, y, x + getWidth(), y + getHeight(), 0.0f, 0.0f, 1.0f, 1.0f);
}

void Texture::setAlpha(int alpha, bool keyBlack) {
    uint32_t* words = lock();
    if (!words) return;
    setAlphaOf(words, static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight), alpha,
               keyBlack);
    unlock();
}

int nextPowerOfTwo(int n) {
    if (n <= 0) return 0;
    const unsigned value = static_cast<unsigned>(n);
    if ((value & (value - 1)) == 0) return n;
    unsigned highest = 1;
    while (highest <= value / 2) highest <<= 1;
    // Sizes above 2^30 have no int power of two above them.
    if (highest > (1u << 29)) return 1 << 30;
    return static_cast<int>(highest << 1);
}

Texture* createTexture(bool singleLevel, const uint32_t* pixels, int width, int height) {
    Engine* engine = currentEngine();
    return engine ? engine->createTexture(singleLevel, pixels, width, height) : nullptr;
}

Texture* createTexture(bool singleLevel, int width, int height) {
    return createTexture(singleLevel, nullptr, width, height);
}

Texture* loadTexture(bool singleLevel, const char* fileName, bool opaque) {
    // loadImage has already named the file on standard error when it fails;
    // a null texture draws as untextured.
    Image* image = loadImage(fileName, opaque);
    if (!image) return nullptr;
    Texture* texture = createTexture(singleLevel, image->pixels(), image->width(), image->height());
    delete image;
    return texture;
}
