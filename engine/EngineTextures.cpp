// Texture slots of the engine: creating textures, binding one to the active
// unit, and switching the render target.
#include <GL/glew.h>

#include "engine/Engine.h"
#include "engine/GlTexture.h"
#include "engine/OffscreenFramebuffer.h"

#include <string>

Texture* Engine::createTexture(bool singleLevel, const uint32_t* pixels, int width, int height) {
    Texture* texture = new GlTexture(singleLevel, pixels, width, height);
    textures.push_back(texture);
    return texture;
}

void Engine::setTexture(Texture* texture) {
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, texture->getGlName());
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glColor4f(1, 1, 1, 1);
    // Wrap and combine states set for this stage before the bind must hold for
    // the texture now bound, so they are applied again.
    renderStates.flushPendingTextureStates(*this);
}

void Engine::setRenderTarget(Texture* target) {
    if (renderTarget) {
        // Rendering went to the target's corner of the picture, or to a frame
        // of its own; copy it into the target's level 0 now that the target
        // is switched away. The CPU copy stays what was uploaded, not what is
        // rendered.
        if (auto* texture = dynamic_cast<GlTexture*>(renderTarget)) texture->keepUploadedCopy();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, renderTarget->getGlName());
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, targetLeft, targetBottom,
                         renderTarget->getTextureWidth(), renderTarget->getTextureHeight(), 0);
        renderTarget->forgetLitCells();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        if (targetFrameBound) {
            targetFrameBound = false;
            bindFrame();
        }
    }
    renderTarget = target;
    const int pictureBottom = windowHeight - pictureTop - height;
    if (target) {
        // A target is drawn in the picture's lower-left corner when its whole
        // storage, which is copied out, fits there; otherwise into a frame
        // of its own, or, without framebuffer objects, into as much of the
        // corner as there is.
        const int storedWidth = target->getTextureWidth();
        const int storedHeight = target->getTextureHeight();
        targetLeft = pictureLeft;
        targetBottom = pictureBottom;
        if (storedWidth > width || storedHeight > height) {
            if (!targetFrame) targetFrame = new OffscreenFramebuffer;
            std::string error;
            const bool made = (targetFrame->getWidth() == storedWidth &&
                               targetFrame->getHeight() == storedHeight) ||
                              targetFrame->create(storedWidth, storedHeight, error);
            if (made) {
                targetFrame->bind();
                targetFrameBound = true;
                targetLeft = 0;
                targetBottom = 0;
            } else {
                bindFrame();  // a failed create leaves no framebuffer bound
            }
        }
        glViewport(targetLeft, targetBottom, target->getWidth(), target->getHeight());
    } else {
        glViewport(pictureLeft, pictureBottom, width, height);
    }
    // The scissor keeps every draw and clear off the bars.
    if (hasBars()) {
        if (targetFrameBound) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pictureLeft, pictureBottom, width, height);
        }
    }
}

void Engine::bindFrame() {
    if (offscreen)
        offscreen->bind();
    else if (glBindFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
