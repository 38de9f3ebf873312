// Stacked screen rectangles: several textures laid over the same rectangle
// with the same coordinates, as if each were drawn by Texture::drawRect in
// turn. With several texture units the layers are summed in the units and the
// rectangle is filled once per group of units instead of once per layer.
// Under an additive blend a layer's black texels add nothing, so each place
// of the rectangle draws only the layers lit there (LayerRegions), each
// place held to its pixels by the scissor: the rectangle and its texture
// coordinates stay those of the whole, so every pixel drawn gets exactly the
// values it would have got anyway.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/LayerRegions.h"
#include "engine/LitCells.h"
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
    // Where a layer's texels are black it adds nothing: draw only where
    // something is lit, summing in the units. (Without them each layer would
    // be a drawRect of its own, whose set-up may change the first unit's
    // combining between layers without the extended path.) The warm-up draws
    // every layer everywhere, so the driver builds the code for each number
    // of layers summed at once.
    if (units >= 2 && !warmingUp &&
        present.size() <= static_cast<size_t>(LayerRegions::maxLayers) && blackAddsNothing()) {
        std::vector<const LitCells*> cells;
        for (Texture* layer : present) cells.push_back(&layer->litCells());
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        int clip[4] = {viewport[0], viewport[1], viewport[0] + viewport[2],
                       viewport[1] + viewport[3]};
        if (glIsEnabled(GL_SCISSOR_TEST)) {
            GLint box[4];
            glGetIntegerv(GL_SCISSOR_BOX, box);
            clip[0] = std::max(clip[0], box[0]);
            clip[1] = std::max(clip[1], box[1]);
            clip[2] = std::min(clip[2], box[0] + box[2]);
            clip[3] = std::min(clip[3], box[1] + box[3]);
        }
        // The rectangle's corners as the quad of Texture::drawRect places
        // them, in window pixels.
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        auto windowX = [&](float ndc) { return viewport[0] + (ndc + 1.0) * 0.5 * viewport[2]; };
        auto windowY = [&](float ndc) { return viewport[1] + (ndc + 1.0) * 0.5 * viewport[3]; };
        LayerMapping mapping;
        mapping.left = windowX(2.0f * left / w - 1.0f);
        mapping.right = windowX(2.0f * right / w - 1.0f);
        mapping.top = windowY(1.0f - 2.0f * top / h);
        mapping.bottom = windowY(1.0f - 2.0f * bottom / h);
        mapping.uLeft = uLeft;
        mapping.uRight = uRight;
        mapping.vBottom = vBottom;
        mapping.vTop = vTop;
        // Layers summed in one pass may be left out of a place one by one only
        // when the one drawn first, whose alpha the sum carries, can change
        // without the blend changing: when all have the same alpha.
        const bool onePass = present.size() <= static_cast<size_t>(units);
        bool sameAlpha = present[0]->litCells().uniformAlpha() >= 0;
        for (Texture* layer : present)
            sameAlpha = sameAlpha &&
                        layer->litCells().uniformAlpha() == present[0]->litCells().uniformAlpha();
        const LayerRegions regions(cells, mapping, clip[0], clip[1], clip[2], clip[3],
                                   onePass && sameAlpha);
        if (!regions.coversAll()) {
            drawLayerRegions(present, regions.regions(), units, left, top, right, bottom, uLeft,
                             vBottom, uRight, vTop);
            return;
        }
    }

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
            drawLayerPasses({LayerPass{{present.begin() + first, present.begin() + first + n}}},
                            present[first + n - 1], left, top, right, bottom, uLeft, vBottom,
                            uRight, vTop);
        }
    }
}

void Engine::drawLayerRegions(const std::vector<Texture*>& present,
                              const std::vector<LayerRegion>& regions, int units, int left, int top,
                              int right, int bottom, float uLeft, float vBottom, float uRight,
                              float vTop) {
    std::vector<LayerPass> passes;
    for (const LayerRegion& region : regions) {
        std::vector<Texture*> lit;
        for (size_t i = 0; i < present.size(); ++i)
            if (region.layers >> i & 1u) lit.push_back(present[i]);
        for (size_t first = 0; first < lit.size(); first += static_cast<size_t>(units)) {
            LayerPass pass;
            pass.layers.assign(lit.begin() + first,
                               lit.begin() + std::min(lit.size(), first + units));
            pass.scissored = true;
            pass.box[0] = region.x;
            pass.box[1] = region.y;
            pass.box[2] = region.width;
            pass.box[3] = region.height;
            passes.push_back(pass);
        }
    }
    drawLayerPasses(passes, present.back(), left, top, right, bottom, uLeft, vBottom, uRight, vTop);
}

bool Engine::blackAddsNothing() {
    // The blend keeps the picture under a black fragment: it adds the
    // source (times anything) to the destination times one, or one minus the
    // source colour.
    if (!glIsEnabled(GL_BLEND)) return false;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_DST, &destination);
    if (destination != GL_ONE && destination != GL_ONE_MINUS_SRC_COLOR) return false;
    if (GLEW_VERSION_1_4 || GLEW_EXT_blend_minmax) {
        GLint equation = GL_FUNC_ADD;
        glGetIntegerv(GL_BLEND_EQUATION, &equation);
        if (equation != GL_FUNC_ADD && equation != GL_MAX) return false;
    }
    // A black fragment stays black: the first unit multiplies or replaces
    // with the texture, and nothing is added after texturing.
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glActiveTextureARB(static_cast<GLenum>(active));
    if (mode != GL_MODULATE && mode != GL_REPLACE) return false;
    if (GLEW_VERSION_1_4 || GLEW_EXT_secondary_color)
        if (glIsEnabled(GL_COLOR_SUM)) return false;
    if (glIsEnabled(GL_LIGHTING)) {
        GLint control = GL_SINGLE_COLOR;
        if (GLEW_VERSION_1_2) glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
        if (control != GL_SINGLE_COLOR) return false;
    }
    if (glIsEnabled(GL_FOG)) {
        GLfloat colour[4];
        glGetFloatv(GL_FOG_COLOR, colour);
        if (colour[0] != 0 || colour[1] != 0 || colour[2] != 0) return false;
    }
    // Nothing but the colour is written: a black fragment left out would
    // otherwise miss a stencil write or a logic operation.
    if (glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_COLOR_LOGIC_OP)) return false;
    return true;
}

void Engine::drawLayerPasses(const std::vector<LayerPass>& passes, Texture* last, int left, int top,
                             int right, int bottom, float uLeft, float vBottom, float uRight,
                             float vTop) {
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
    setTexture(passes.empty() ? last : passes[0].layers[0]);

    glPushAttrib(GL_TEXTURE_BIT | GL_SCISSOR_BIT);
    int combining = 1;  // units 1 to combining - 1 are set to add
    int texturing = 1;  // units 0 to texturing - 1 have 2D texturing on
    // The two triangles of Texture::drawRect, corner for corner.
    const float corners[6][4] = {{x1, y1, uRight, vBottom}, {x0, y1, uLeft, vBottom},
                                 {x1, y0, uRight, vTop},    {x0, y0, uLeft, vTop},
                                 {x0, y1, uLeft, vBottom},  {x1, y0, uRight, vTop}};
    for (size_t p = 0; p < passes.size(); ++p) {
        const LayerPass& pass = passes[p];
        const int count = static_cast<int>(pass.layers.size());
        if (p > 0) {
            glBindTexture(GL_TEXTURE_2D, pass.layers[0]->getGlName());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        // Units 1 and up add their layer to what the unit below passes on;
        // the alpha stays the first layer's, as the blend of a single layer
        // sees it.
        for (int i = 1; i < std::max(count, texturing); ++i) {
            glActiveTextureARB(GL_TEXTURE0_ARB + i);
            if (i >= count) {
                glDisable(GL_TEXTURE_2D);
                continue;
            }
            glBindTexture(GL_TEXTURE_2D, pass.layers[i]->getGlName());
            glEnable(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (i < combining) continue;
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
        combining = std::max(combining, count);
        texturing = count;
        glActiveTextureARB(GL_TEXTURE0_ARB);

        if (pass.scissored) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.box[0], pass.box[1], pass.box[2], pass.box[3]);
        }
        glBegin(GL_TRIANGLES);
        for (const auto& c : corners) {
            glColor3f(1.0f, 1.0f, 1.0f);
            glNormal3f(0.0f, 0.0f, 0.0f);
            for (int i = 0; i < count; ++i) glMultiTexCoord2fARB(GL_TEXTURE0_ARB + i, c[2], c[3]);
            glVertex3f(c[0], c[1], 0.0f);
        }
        glEnd();
        primitiveCount += 2;
    }

    glPopAttrib();
    // Texture::drawRect leaves the layer it drew bound to unit 0; so does this.
    glBindTexture(GL_TEXTURE_2D, last->getGlName());

    popMatrix();
    setMatrixMode(MatrixMode::projection);
    popMatrix();
    popRenderStates();
    setMatrixMode(matrixMode);
    setTextureStage(stage);
}
