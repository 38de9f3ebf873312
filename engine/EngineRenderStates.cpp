// Render states: the translation of (type, value) pairs into GL calls, the
// state stack slots and the stencil slots.
#include <GL/glew.h>

#include "engine/Engine.h"

namespace {

// Comparison functions of the depth values 1 to 7 and the stencil values 9 to 15.
const GLenum comparisons[] = {GL_LESS,    GL_LEQUAL,   GL_EQUAL, GL_GEQUAL,
                              GL_GREATER, GL_NOTEQUAL, GL_ALWAYS};

void setTextureEnvironmentMode(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

GLenum stencilOperation(int value) {
    switch (value) {
    case 16: return GL_KEEP;
    case 17: return GL_ZERO;
    case 18: return GL_REPLACE;
    case 19: return GL_INCR;
    case 20: return GL_DECR;
    case 21: return GL_INVERT;
    default: return GL_KEEP;  // outside the table: leave the stencil value alone
    }
}

}  // namespace

void Engine::setRenderState(int type, int value) {
    renderStates.record(type, value);
    applyRenderState(type, value);
}

void Engine::applyRenderState(int type, int value) {
    switch (type) {
    case 0:  // depth test
        if (value == 0) {
            glDepthFunc(GL_NEVER);
            glDisable(GL_DEPTH_TEST);
        } else {
            if (value >= 1 && value <= 7) glDepthFunc(comparisons[value - 1]);
            glEnable(GL_DEPTH_TEST);
        }
        break;

    case 1:  // stencil test
        if (value == 8) {
            glDisable(GL_STENCIL_TEST);
        } else {
            GLenum function =
                (value >= 9 && value <= 15) ? comparisons[value - 9] : static_cast<GLenum>(value);
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(function, stencilRef, static_cast<GLuint>(stencilMask));
        }
        break;

    case 3:  // face culling
        if (value == 22) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            if (value == 23)
                glFrontFace(GL_CCW);
            else if (value == 24)
                glFrontFace(GL_CW);
        }
        break;

    case 4: {  // framebuffer blending at stage 0, texture combining above it
        bool baseStage = currentStage == 0;
        switch (value) {
        case 25:
            glDisable(GL_BLEND);
            glDisableClientState(GL_COLOR_ARRAY);
            break;
        case 26:
        case 27:
        case 30:
            if (baseStage) {
                glEnableClientState(GL_COLOR_ARRAY);
                glEnable(GL_BLEND);
                if (value == 26)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else if (value == 27)
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
                else
                    glBlendFunc(GL_SRC_COLOR, GL_ONE);
            } else {
                glDisableClientState(GL_COLOR_ARRAY);
                if (value == 27) {
                    // Subtraction is a combine function, not an environment
                    // mode of its own: GL rejects GL_SUBTRACT_ARB as a mode.
                    setTextureEnvironmentMode(GL_COMBINE_ARB);
                    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB);
                } else {
                    setTextureEnvironmentMode(GL_ADD);
                }
            }
            break;
        case 28:
            glEnableClientState(GL_COLOR_ARRAY);
            if (baseStage) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            break;
        case 29:
            glDisableClientState(GL_COLOR_ARRAY);
            if (!baseStage) glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            break;
        default: break;
        }
        break;
    }

    case 5:  // texturing, wrapping, sphere mapping
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        switch (value) {
        case 31: glDisable(GL_TEXTURE_2D); break;
        case 32:
            glEnable(GL_TEXTURE_2D);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                            static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                            static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
            break;
        case 33: glEnable(GL_TEXTURE_2D); break;
        case 34:
            glEnable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            break;
        default: break;
        }
        break;

    case 6:  // polygon fill
        glPolygonMode(GL_FRONT_AND_BACK, value == 36 ? GL_LINE : GL_FILL);
        break;

    case 7:  // fog
        if (value == 37) {
            glDisable(GL_FOG);
        } else {
            GLint mode = value == 38   ? GL_LINEAR
                         : value == 39 ? GL_EXP
                         : value == 40 ? GL_EXP2
                                       : value;
            glEnable(GL_FOG);
            glFogi(GL_FOG_MODE, mode);
        }
        break;

    default:  // type 2 (the stencil operations), 8 and anything else: no effect
        break;
    }
}

int Engine::getRenderState(int type) { return renderStates.get(type); }

void Engine::pushRenderStates() { renderStates.push(*this); }

void Engine::popRenderStates() { renderStates.pop(*this); }

void Engine::setStencilRef(int ref) { stencilRef = ref; }

void Engine::setStencilFuncMask(int mask) { stencilMask = mask; }

void Engine::setStencilOp(int fail, int depthFail, int depthPass) {
    glStencilOp(stencilOperation(fail), stencilOperation(depthFail), stencilOperation(depthPass));
}

void Engine::setStencilWriteMask(unsigned mask) { glStencilMask(mask); }
