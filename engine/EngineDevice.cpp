// Render device core: viewport, matrices and frustum, clear colour and clearing,
// colour mask, presenting, and the slots that read the frame and primitive
// counts (frames are counted in Engine::frame, primitives by the draws).
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/PackedColour.h"

void Engine::setViewport(int x, int y, int width, int height) {
    // Callers give the top-left corner within the picture; GL wants the
    // bottom-left one within the window.
    glViewport(pictureLeft + x, windowHeight - pictureTop - y - height, width, height);
}

void Engine::setMatrixMode(int mode) {
    matrixMode = mode;
    glMatrixMode(mode == MatrixMode::projection ? GL_PROJECTION : GL_MODELVIEW);
}

int Engine::getMatrixMode() { return matrixMode; }

Matrix Engine::getMatrix() {
    Matrix held;
    glGetFloatv(matrixMode == MatrixMode::projection ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX,
                held.m);
    return transpose(held);
}

void Engine::pushMatrix() { glPushMatrix(); }

void Engine::popMatrix() { glPopMatrix(); }

void Engine::loadIdentity() { glLoadIdentity(); }

void Engine::loadMatrix(const Matrix& matrix) { glLoadMatrixf(matrix.m); }

void Engine::rotate(float angleDegrees, float x, float y, float z) {
    glRotatef(angleDegrees, x, y, z);
}

void Engine::translate(float x, float y, float z) { glTranslatef(x, y, z); }

void Engine::scale(float x, float y, float z) { glScalef(x, y, z); }

void Engine::multMatrix(const Matrix& matrix) { glMultMatrixf(transpose(matrix).m); }

int Engine::getFps() { return static_cast<int>(fps); }

int Engine::getPrimitiveCount() { return primitiveCount; }

void Engine::setClearColor(uint32_t packedColour) { clearColour = packedColour; }

void Engine::clear(int flags) {
    GLbitfield mask = 0;
    if (flags & ClearFlag::colour) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & ClearFlag::depth) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & ClearFlag::stencil) mask |= GL_STENCIL_BUFFER_BIT;
    // The clear alpha is always 0, whatever the colour's alpha byte holds.
    glClearColor(redOf(clearColour), greenOf(clearColour), blueOf(clearColour), 0);
    glClearDepth(1.0);
    // With bars, a black clear takes the whole window, bars and all, which
    // keeps them black and is the driver's fast clear; a clear held to the
    // picture by the scissor is drawn as a rectangle, at some milliseconds a
    // frame. Any other colour stops at the picture.
    const bool wide = hasBars() && !targetFrameBound && (clearColour & 0xFFFFFF) == 0;
    if (wide) glDisable(GL_SCISSOR_TEST);
    glClear(mask);
    if (wide) glEnable(GL_SCISSOR_TEST);
}

void Engine::clearBars() {
    if (!hasBars()) return;
    // The whole window, the fast way: the picture is the frame's to clear.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void Engine::setColorMask(bool r, bool g, bool b, bool a) { glColorMask(r, g, b, a); }

void Engine::setFrustum(double left, double right, double bottom, double top, double zNear,
                        double zFar) {
    glFrustum(left, right, bottom, top, zNear, zFar);
}

void Engine::beginFrame() {}

void Engine::swapBuffers() { SDL_GL_SwapBuffers(); }

std::vector<uint32_t> Engine::readPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glReadBuffer(offscreen ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's rows run bottom-up from the window's lower edge; BGRA bytes are
    // little-endian 0xAARRGGBB words.
    glReadPixels(x, windowHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    std::vector<uint32_t> pixels(rows.size());
    const size_t stride = static_cast<size_t>(width);
    for (int row = 0; row < height; ++row)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * stride), stride,
                    pixels.begin() + static_cast<std::ptrdiff_t>(row * stride));
    return pixels;
}
