// Engine-owned lights: a description and a fixed GL light index.
#include "engine/Light.h"

#include <cstring>

#include "engine/Engine.h"

Light::Light(int glIndex) : glIndex(glIndex) { std::memset(&desc, 0, sizeof desc); }

Light::~Light() {
    // Unlisted only; the GL light is not switched off.
    if (Engine* engine = currentEngine()) engine->releaseLight(this);
}

void Light::setDesc(const LightDesc* source) {
    if (source) std::memcpy(&desc, source, sizeof desc);
}

LightDesc* Light::getDesc() { return &desc; }

Light* createLight(const LightDesc* desc) {
    Engine* engine = currentEngine();
    if (!engine) return nullptr;
    Light* light = engine->createLight();
    light->setDesc(desc);
    return light;
}
