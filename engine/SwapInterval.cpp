// GLX swap interval. glXSwapIntervalEXT (per drawable) is preferred, then
// glXSwapIntervalMESA. glXSwapIntervalSGI is never used: on servers without
// direct rendering (Xvfb) it raises GLXBadContextTag, which ends the process.
#include "engine/SwapInterval.h"

#include <GL/glx.h>

namespace {

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

SwapIntervalExt swapIntervalExt = nullptr;
SwapIntervalMesa swapIntervalMesa = nullptr;

}  // namespace

bool findSwapInterval() {
    swapIntervalExt = reinterpret_cast<SwapIntervalExt>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    swapIntervalMesa = nullptr;
    if (!swapIntervalExt)
        swapIntervalMesa = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    return swapIntervalExt || swapIntervalMesa;
}

bool setSwapInterval(int interval) {
    if (swapIntervalExt) {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable) return false;
        swapIntervalExt(display, drawable, interval);
        return true;
    }
    if (swapIntervalMesa) return swapIntervalMesa(static_cast<unsigned int>(interval)) == 0;
    return false;
}
