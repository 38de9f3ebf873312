// The engine's side of an attached tweak overlay: start after onInit, the
// frame time every frame, held keys, shutdown before onExit.
#include "engine/Engine.h"

#if __has_include("overlay/TweakOverlay.h")
#include "overlay/TweakOverlay.h"
#define DOZIVI_HAS_OVERLAY 1
#else
#define DOZIVI_HAS_OVERLAY 0
#endif

void Engine::startOverlay()
{
#if DOZIVI_HAS_OVERLAY
    if (overlay)
        overlay->start();
#endif
}

void Engine::updateOverlay(float dt)
{
#if DOZIVI_HAS_OVERLAY
    if (overlay)
        overlay->update(dt);
#else
    (void)dt;
#endif
}

void Engine::shutdownOverlay()
{
#if DOZIVI_HAS_OVERLAY
    if (overlay)
        overlay->shutdown();
#endif
}

bool Engine::overlayIsActive()
{
#if DOZIVI_HAS_OVERLAY
    return overlay && overlay->isActive();
#else
    return false;
#endif
}

void Engine::sendKeyToOverlay(int action)
{
#if DOZIVI_HAS_OVERLAY
    if (overlay)
        overlay->onKey(action);
#else
    (void)action;
#endif
}
