// Texture slots of the engine: creating textures, binding one to the active
// unit, and switching the render target.
#include <GL/glew.h>

#include "engine/Engine.h"
#include "engine/GlTexture.h"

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
        // Rendering went to the lower-left corner of the back buffer; copy it
        // into the target's level 0 now that the target is switched away.
        // The CPU copy stays what was uploaded, not what is rendered.
        if (auto* texture = dynamic_cast<GlTexture*>(renderTarget)) texture->keepUploadedCopy();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, renderTarget->getGlName());
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, renderTarget->getTextureWidth(),
                         renderTarget->getTextureHeight(), 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    renderTarget = target;
    if (target)
        glViewport(0, 0, target->getWidth(), target->getHeight());
    else
        glViewport(0, 0, width, height);
}
