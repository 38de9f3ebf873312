// Off-screen framebuffer through GL 3.0 / ARB_framebuffer_object, which
// every current Mesa driver has in a legacy context.
#include "engine/OffscreenFramebuffer.h"

#include <GL/glew.h>

#include <string>

OffscreenFramebuffer::~OffscreenFramebuffer() { destroy(); }

bool OffscreenFramebuffer::create(int width, int height, std::string& error) {
    // Any buffers from an earlier call are deleted first, so calling create again replaces them
    // instead of leaking them.
    destroy();
    // GLEW leaves an entry point null when the driver lacks it, so these are checked before any of
    // them is called.
    if (!glGenFramebuffers || !glBindFramebuffer || !glGenRenderbuffers || !glRenderbufferStorage ||
        !glFramebufferRenderbuffer || !glCheckFramebufferStatus) {
        error = "the OpenGL driver has no framebuffer objects";
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The frame must fit both a renderbuffer and the viewport: with both limits at 8192, an
    // 8192x4096 frame passes and 8193x100 fails.
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize || width > viewport[0] ||
        height > viewport[1]) {
        error = "the size is above the OpenGL driver's limit of " + std::to_string(maxSize);
        return false;
    }

    GLuint names[2] = {0, 0};
    glGenRenderbuffers(2, names);
    colour = names[0];
    depthStencil = names[1];
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    GLuint name = 0;
    glGenFramebuffers(1, &name);
    framebuffer = name;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // GL_DEPTH24_STENCIL8 holds depth and stencil together, so the one renderbuffer is attached at
    // both points.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // A GL error from the calls above also fails the creation; destroy then deletes what was made
    // and rebinds the window's framebuffer.
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        error = "the framebuffer is incomplete (status " + std::to_string(status) + ")";
        destroy();
        return false;
    }
    // Draw and read buffers are framebuffer state, so while this object is bound, drawing and
    // pixel reads use its colour renderbuffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    this->width = width;
    this->height = height;
    return true;
}

void OffscreenFramebuffer::bind() const {
    if (framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void OffscreenFramebuffer::destroy() {
    // With nothing made, destroy returns without a GL call, so the destructor after an explicit
    // destroy does nothing.
    if (framebuffer == 0 && colour == 0 && depthStencil == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) {
        GLuint name = framebuffer;
        glDeleteFramebuffers(1, &name);
    }
    GLuint names[2] = {colour, depthStencil};
    // GL ignores the name 0, so both renderbuffers are deleted in one call even when only one
    // exists.
    glDeleteRenderbuffers(2, names);
    framebuffer = colour = depthStencil = 0;
    width = height = 0;
}
