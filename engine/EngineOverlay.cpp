// The engine's side of an attached tweak overlay: start after onInit, the
// frame time every frame, held keys or presses, shutdown before onExit.
#include "engine/Engine.h"
#include "overlay/TweakOverlay.h"

void Engine::startOverlay() {
    if (overlay) overlay->start();
}

void Engine::updateOverlay(float dt) {
    if (overlay) overlay->update(dt);
}

void Engine::shutdownOverlay() {
    if (overlay) overlay->shutdown();
}

bool Engine::overlayIsActive() { return overlay && overlay->isActive(); }

void Engine::sendKeyToOverlay(int action) {
    if (overlay) overlay->onKey(action);
}

void Engine::sendPressToOverlay(int action) {
    if (overlay) overlay->onPress(action);
}
