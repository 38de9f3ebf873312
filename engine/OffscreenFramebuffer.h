// A framebuffer object with a colour and a depth-stencil renderbuffer, for
// drawing frames at a size the window does not have.
#pragma once

#include <string>

class OffscreenFramebuffer {
public:
    OffscreenFramebuffer() = default;
    ~OffscreenFramebuffer();
    OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
    OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;

    // Makes the buffers in the current GL context and binds them for drawing
    // and reading. False, with the reason in `error`, when the driver has no
    // framebuffer objects, the size is above its limits or the framebuffer is
    // incomplete; nothing is left bound then.
    bool create(int width, int height, std::string& error);
    // Unbinds and deletes the buffers; the window's framebuffer is bound again.
    void destroy();
    // Binds the buffers for drawing and reading again, after another
    // framebuffer has been bound.
    void bind() const;

    bool isBound() const { return framebuffer != 0; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depthStencil = 0;
    int width = 0;
    int height = 0;
};
