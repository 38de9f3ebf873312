// Render states: the translation of (type, value) pairs into GL calls, the
// state stack slots and the stencil slots.
#include <GL/glew.h>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"

namespace {

// Comparison functions of the depth values depthLess to depthAlways and the
// stencil values stencilLess to stencilAlways, in that order.
const GLenum comparisons[] = {GL_LESS,    GL_LEQUAL,   GL_EQUAL, GL_GEQUAL,
                              GL_GREATER, GL_NOTEQUAL, GL_ALWAYS};

// Acts on whichever texture unit is active, so the blend cases below change the unit selected at
// the time of the call.
void setTextureEnvironmentMode(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

// Translates one StencilOp value for glStencilOp; setStencilOp runs each of its three arguments
// through it separately.
GLenum stencilOperation(int value) {
    switch (value) {
    case StencilOp::keep: return GL_KEEP;
    case StencilOp::zero: return GL_ZERO;
    case StencilOp::replace: return GL_REPLACE;
    case StencilOp::increment: return GL_INCR;
    case StencilOp::decrement: return GL_DECR;
    case StencilOp::invert: return GL_INVERT;
    default: return GL_KEEP;  // outside the table: leave the stencil value alone
    }
}

}  // namespace

// Records the pair before sending it, so getRenderState returns the value even for types that
// applyRenderState ignores; applyRenderState on its own sends GL calls without recording anything.
void Engine::setRenderState(int type, int value) {
    renderStates.record(type, value);
    applyRenderState(type, value);
}

void Engine::applyRenderState(int type, int value) {
    switch (type) {
    case RenderState::depth:
        if (value == RenderState::depthOff) {
            // The function stays GL_NEVER until a value in range sets another one, including after
            // a later enable.
            glDepthFunc(GL_NEVER);
            glDisable(GL_DEPTH_TEST);
        } else {
            // A value outside the range still turns the test on but keeps the previous function;
            // for example, depthLess + 2 picks comparisons[2], GL_EQUAL.
            if (value >= RenderState::depthLess && value <= RenderState::depthAlways)
                glDepthFunc(comparisons[value - RenderState::depthLess]);
            glEnable(GL_DEPTH_TEST);
        }
        break;

    case RenderState::stencil:
        if (value == RenderState::stencilOff) {
            glDisable(GL_STENCIL_TEST);
        } else {
            // A value outside stencilLess to stencilAlways is passed to glStencilFunc as a GL
            // comparison enum itself.
            GLenum function =
                (value >= RenderState::stencilLess && value <= RenderState::stencilAlways)
                    ? comparisons[value - RenderState::stencilLess]
                    : static_cast<GLenum>(value);
            glEnable(GL_STENCIL_TEST);
            // stencilRef and stencilMask are read only here, so setStencilRef and
            // setStencilFuncMask take effect at the next stencil state applied.
            glStencilFunc(function, stencilRef, static_cast<GLuint>(stencilMask));
        }
        break;

    case RenderState::culling:
        if (value == RenderState::cullOff) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // With any other value the front-face winding stays as it was; back faces are culled
            // either way.
            if (value == RenderState::cullBackCounterClockwise)
                glFrontFace(GL_CCW);
            else if (value == RenderState::cullBackClockwise)
                glFrontFace(GL_CW);
        }
        break;

    case RenderState::blend: {  // framebuffer blending at stage 0, texture combining above it
        // Stage 0 sets framebuffer blending; a higher stage changes the environment of the active
        // texture unit instead.
        bool baseStage = currentStage == 0;
        switch (value) {
        case RenderState::blendOff:
            glDisable(GL_BLEND);
            glDisableClientState(GL_COLOR_ARRAY);
            break;
        case RenderState::blendAlphaAdditive:
        case RenderState::blendScreen:
        case RenderState::blendColourAdditive:
            if (baseStage) {
                glEnableClientState(GL_COLOR_ARRAY);
                glEnable(GL_BLEND);
                // The screen blend gives src + dst·(1 − src): 0.5 over 0.5 gives 0.5 + 0.25 =
                // 0.75.
                if (value == RenderState::blendAlphaAdditive)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else if (value == RenderState::blendScreen)
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
                else
                    glBlendFunc(GL_SRC_COLOR, GL_ONE);
            } else {
                glDisableClientState(GL_COLOR_ARRAY);
                if (value == RenderState::blendScreen) {
                    // Subtraction is a combine function, not an environment
                    // mode of its own: GL rejects GL_SUBTRACT_ARB as a mode.
                    setTextureEnvironmentMode(GL_COMBINE_ARB);
                    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB);
                } else {
                    // GL_ADD adds the texture colour to what the unit below passes on.
                    setTextureEnvironmentMode(GL_ADD);
                }
            }
            break;
        case RenderState::blendAlpha:
            // The colour array is enabled at every stage, but framebuffer blending is turned on
            // only at stage 0.
            glEnableClientState(GL_COLOR_ARRAY);
            if (baseStage) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            break;
        case RenderState::blendModulate:
            glDisableClientState(GL_COLOR_ARRAY);
            // Only the combine function is set here; it takes effect only while the unit's mode is
            // GL_COMBINE_ARB, as blendScreen leaves it.
            if (!baseStage) glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            break;
        default: break;
        }
        break;
    }

    case RenderState::texturing:
        // Wrap modes belong to the texture bound at the time of the call. Resetting them to
        // repeat, and turning generation off, first means each value below starts from the same
        // state.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        switch (value) {
        case RenderState::texturingOff: glDisable(GL_TEXTURE_2D); break;
        case RenderState::texturingClamp:
            glEnable(GL_TEXTURE_2D);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                            static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                            static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
            break;
        case RenderState::texturingRepeat: glEnable(GL_TEXTURE_2D); break;
        case RenderState::texturingSphereMap:
            glEnable(GL_TEXTURE_2D);
            // Sphere mapping generates the coordinates, so the coordinate array is not read.
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            break;
        default: break;
        }
        break;

    case RenderState::fill:
        // Any value other than fillWireframe fills polygons.
        glPolygonMode(GL_FRONT_AND_BACK, value == RenderState::fillWireframe ? GL_LINE : GL_FILL);
        break;

    case RenderState::fog:
        if (value == RenderState::fogOff) {
            glDisable(GL_FOG);
        } else {
            // A value outside the three named modes is passed to GL as a fog mode itself.
            GLint mode = value == RenderState::fogLinear               ? GL_LINEAR
                         : value == RenderState::fogExponential        ? GL_EXP
                         : value == RenderState::fogExponentialSquared ? GL_EXP2
                                                                       : value;
            glEnable(GL_FOG);
            glFogi(GL_FOG_MODE, mode);
        }
        break;

    default:  // stencilOperation, none and anything else: no effect
        break;
    }
}

// Returns the recorded value, not one read back from GL.
int Engine::getRenderState(int type) { return renderStates.get(type); }

// Pushes and pops must pair; drawLayerPasses pushes before its set-up and pops after it.
void Engine::pushRenderStates() { renderStates.push(*this); }

void Engine::popRenderStates() { renderStates.pop(*this); }

// Stored only; no GL call is made until a stencil state is next applied.
void Engine::setStencilRef(int ref) { stencilRef = ref; }

void Engine::setStencilFuncMask(int mask) { stencilMask = mask; }

void Engine::setStencilOp(int fail, int depthFail, int depthPass) {
    glStencilOp(stencilOperation(fail), stencilOperation(depthFail), stencilOperation(depthPass));
}

// Unlike the reference and the function mask, the write mask goes to GL at once.
void Engine::setStencilWriteMask(unsigned mask) { glStencilMask(mask); }
