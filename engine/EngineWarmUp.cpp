// Drawing nobody sees: a software rasteriser builds the code for each new
// combination of states the first time it draws with it, in the middle of a
// frame. Running the draws once ahead of time moves that work to start-up.
#include <GL/glew.h>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "resources/StopSignals.h"

void Engine::warmUp(const std::function<void()>& draws) {
    // Warming only saves time later; a program about to stop needs none.
    if (StopSignals::requested()) return;
    const RenderStateStack states = renderStates;
    const int stage = currentStage;
    const int mode = matrixMode;
    const int primitives = primitiveCount;
    const uint32_t clearWas = clearColour;
    const uint8_t* vertices = vertexBase;
    const uint8_t* indices = indexBase;
    Texture* target = renderTarget;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(stack);
        glPushMatrix();
    }

    // Only a few pixels are filled: the driver builds its code whatever the
    // size of the draw, and the rasteriser's work would only delay start-up.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pictureLeft, windowHeight - pictureTop - height, 4, 4);
    warmingUp = true;
    draws();
    warmingUp = false;
    // Wait for the draws, then wipe whatever they left in the back buffer.
    glFinish();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    for (GLenum stack : {GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();

    renderStates = states;
    currentStage = stage;
    if (extendedFeatures) glClientActiveTextureARB(GL_TEXTURE0_ARB + stage);
    matrixMode = mode;
    glMatrixMode(mode == MatrixMode::projection ? GL_PROJECTION : GL_MODELVIEW);
    primitiveCount = primitives;
    clearColour = clearWas;
    vertexBase = vertices;
    indexBase = indices;
    renderTarget = target;
}
