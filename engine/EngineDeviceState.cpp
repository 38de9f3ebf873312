// Device states kept and put back: GL's attribute stacks hold them, each one
// level below whatever pushes and pops come and go above it in a frame.
#include <GL/glew.h>

#include "engine/DeviceCarry.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"

void Engine::keepDeviceState() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    KeptDevice device;
    device.renderStates = renderStates;
    device.stage = currentStage;
    device.matrixMode = matrixMode;
    device.clearColour = clearColour;
    device.stencilRef = stencilRef;
    device.stencilMask = stencilMask;
    kept.push_back(device);
}

void Engine::releaseDeviceState() {
    if (kept.empty()) return;
    glPopClientAttrib();
    glPopAttrib();
    const KeptDevice& device = kept.back();
    renderStates = device.renderStates;
    currentStage = device.stage;
    if (extendedFeatures) glClientActiveTextureARB(GL_TEXTURE0_ARB + currentStage);
    matrixMode = device.matrixMode;
    glMatrixMode(matrixMode == MatrixMode::projection ? GL_PROJECTION : GL_MODELVIEW);
    clearColour = device.clearColour;
    stencilRef = device.stencilRef;
    stencilMask = device.stencilMask;
    kept.pop_back();
}

void Engine::restoreDeviceState() {
    if (kept.empty()) return;
    releaseDeviceState();
    keepDeviceState();
}

void Engine::startFrameFrom(const DeviceCarry& carry) {
    restoreDeviceState();
    if (carry.ambientSet) setAmbientLight(carry.ambient[0], carry.ambient[1], carry.ambient[2]);
}
