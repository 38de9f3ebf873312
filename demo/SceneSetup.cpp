// SceneSetup: the cameras and per-scene state of the show.
#include "demo/SceneSetup.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/Timeline.h"
#include "effects/Effect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "math/Matrix.h"

// Each of the three known modes fills only the x and y of eye and target, plus the field of view,
// which grows with the beat: wideSwayCamera gives 30 degrees at b = 0 and 65 at b = 1, and
// gentleSwayCamera 30 and 37.5. Any other mode returns false before touching a single output.
bool animateShowCamera(int mode, float t, float b, float eye[3], float target[3], float up[3],
                       float& fov) {
    switch (mode) {
    case stillCamera:
        // The still camera looks straight down the z axis from the origin.
        fov = 50;
        target[0] = 0;
        target[1] = 0;
        eye[0] = 0;
        eye[1] = 0;
        break;
    case wideSwayCamera:
        fov = b * 35 + 30;
        target[0] = std::cos(0.93f * t) * 81.1f;
        target[1] = std::sin(1.12f * t) * 75.5f;
        eye[0] = std::sin(0.73f * t) * (b + 24);
        eye[1] = std::cos(0.54f * t + b) * 30.6f;
        break;
    case gentleSwayCamera:
        fov = b * 7.5f + 30;
        target[0] = std::cos(0.13f * t) * 11.1f;
        target[1] = std::sin(0.22f * t) * 15.5f;
        eye[0] = std::sin(0.33f * t) * (b + 8.4f);
        eye[1] = std::cos(0.14f * t + b) * 7.6f;
        break;
    default: return false;
    }
    // Reached by the known modes only: the target lies 400 units along z from an eye on the z = 0
    // plane, with y up.
    target[2] = 400;
    eye[2] = 0;
    up[0] = 0;
    up[1] = 1;
    up[2] = 0;
    return true;
}

void loadMonoCamera(Engine& engine, const float eye[3], const float target[3], const float up[3],
                    float aspect) {
    engine.setMatrixMode(MatrixMode::projection);
    Matrix projection;
    // The projection is fixed here (near 0.1, far 1000, 45 degrees); the field of view
    // animateShowCamera produces plays no part in it.
    projection.setPerspective(0.1f, 1000, 45, aspect);
    engine.loadMatrix(projection);
    engine.setMatrixMode(MatrixMode::modelView);
    // The colour mask is set to write every channel, so the mono frame draws all of red, green,
    // blue and alpha.
    engine.setColorMask(true, true, true, true);
    engine.loadMatrix(
        lookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]));
}

void drawSceneEffect(Engine& engine, int scene, Effect* effect, float beat) {
    if (!effect) return;
    switch (scene) {
    case torusStackScene:
        engine.setRenderState(RenderState::depth, RenderState::depthAlways);
        engine.setRenderState(RenderState::culling, RenderState::cullOff);
        // Straight to GL, past the state stack: the torus stack is drawn with
        // additive colour blending and no depth test.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
        engine.setMatrixMode(MatrixMode::modelView);
        // Push and pop keep the translation to this draw, leaving the model-view matrix as it was
        // for whatever follows.
        engine.pushMatrix();
        // The stack sits 201 units away at beat 0 and swings between 121 and 281 as 80 times
        // sin(2.5 times beat) runs from 1 to -1.
        engine.translate(0, 0, 201 - 80 * std::sin(2.5f * beat));
        effect->draw();
        engine.popMatrix();
        break;
    case segmentTowerScene:
        // The torus scene turns the GL depth test off directly, outside the engine's state, so
        // this scene turns it back on itself before asking for depthLess.
        glEnable(GL_DEPTH_TEST);
        engine.setRenderState(RenderState::depth, RenderState::depthLess);
        effect->draw();
        break;
    case objectFanScene:
    // These two scenes draw with whatever state is already current.
    case blobScene: effect->draw(); break;
    default: break;
    }
}
