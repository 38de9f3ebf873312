// Stacked screen rectangles: several textures laid over the same rectangle
// with the same coordinates, as if each were drawn by Texture::drawRect in
// turn. With several texture units the layers are summed in the units and the
// rectangle is filled once per group of units instead of once per layer.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "math/Matrix.h"

namespace {

// The most units one pass may use: the fixed-function limit of eight.
constexpr int maxLayerUnits = 8;

}  // namespace

int Engine::layerUnits() {
    if (!extendedFeatures || !(GLEW_VERSION_1_3 || GLEW_ARB_texture_env_combine)) return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return std::clamp(static_cast<int>(units), 1, maxLayerUnits);
}

void Engine::drawLayers(Texture* const* layers, int count, int left, int top, int right, int bottom,
                        float uLeft, float vBottom, float uRight, float vTop) {
    std::vector<Texture*> present;
    for (int i = 0; i < count; ++i)
        if (layers[i]) present.push_back(layers[i]);
    if (present.empty() || getWidth() <= 0 || getHeight() <= 0) return;

    const int units = layerUnits();
    if (units < 2 || present.size() < 2) {
        for (Texture* layer : present)
            layer->drawRect(left, top, right, bottom, uLeft, vBottom, uRight, vTop);
        return;
    }
    for (size_t first = 0; first < present.size(); first += static_cast<size_t>(units)) {
        const size_t n = std::min(present.size() - first, static_cast<size_t>(units));
        if (n == 1) {
            present[first]->drawRect(left, top, right, bottom, uLeft, vBottom, uRight, vTop);
        } else {
            drawLayerGroup(&present[first], static_cast<int>(n), left, top, right, bottom, uLeft,
                           vBottom, uRight, vTop);
        }
    }
}

void Engine::drawLayerGroup(Texture* const* layers, int count, int left, int top, int right,
                            int bottom, float uLeft, float vBottom, float uRight, float vTop) {
    // The same set-up as Texture::drawRect, so the rectangle covers exactly the
    // same pixels and unit 0 combines with the primary colour as it does there.
    const int stage = getTextureStage();
    setTextureStage(1);
    setTexture(nullptr);
    setTextureStage(0);

    const int matrixMode = getMatrixMode();
    pushRenderStates();
    setMatrixMode(MatrixMode::projection);
    pushMatrix();
    Matrix projection;
    projection.setPerspective(0.00001f, 900000.0f, 90.0f, 1.0f);
    loadMatrix(projection);
    setMatrixMode(MatrixMode::modelView);
    pushMatrix();
    setRenderState(RenderState::culling, RenderState::cullOff);
    setRenderState(RenderState::depth, RenderState::depthOff);

    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float x0 = 2.0f * left / w - 1.0f;
    const float x1 = 2.0f * right / w - 1.0f;
    const float y0 = 1.0f - 2.0f * top / h;
    const float y1 = 1.0f - 2.0f * bottom / h;
    loadIdentity();
    translate(0.0f, 0.0f, -1.0f);

    setTextureStage(0);
    setRenderState(RenderState::texturing, RenderState::texturingRepeat);
    setTexture(layers[0]);

    // Units 1 and up add their layer to what the unit below passes on; the
    // alpha stays the first layer's, as the blend of a single layer sees it.
    glPushAttrib(GL_TEXTURE_BIT);
    for (int i = 1; i < count; ++i) {
        glActiveTextureARB(GL_TEXTURE0_ARB + i);
        glBindTexture(GL_TEXTURE_2D, layers[i]->getGlName());
        glEnable(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);

    // The two triangles of Texture::drawRect, corner for corner.
    const float corners[6][4] = {{x1, y1, uRight, vBottom}, {x0, y1, uLeft, vBottom},
                                 {x1, y0, uRight, vTop},    {x0, y0, uLeft, vTop},
                                 {x0, y1, uLeft, vBottom},  {x1, y0, uRight, vTop}};
    glBegin(GL_TRIANGLES);
    for (const auto& c : corners) {
        glColor3f(1.0f, 1.0f, 1.0f);
        glNormal3f(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i) glMultiTexCoord2fARB(GL_TEXTURE0_ARB + i, c[2], c[3]);
        glVertex3f(c[0], c[1], 0.0f);
    }
    glEnd();
    primitiveCount += 2;

    glPopAttrib();
    // Texture::drawRect leaves the layer it drew bound to unit 0; so does this.
    glBindTexture(GL_TEXTURE_2D, layers[count - 1]->getGlName());

    popMatrix();
    setMatrixMode(MatrixMode::projection);
    popMatrix();
    popRenderStates();
    setMatrixMode(matrixMode);
    setTextureStage(stage);
}
