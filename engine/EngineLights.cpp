// Lights and fog: choosing a GL light for a new light, switching lights on and
// off, the fog parameters and the global ambient light.
#include <GL/glew.h>

#include <cassert>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Light.h"

Light* Engine::createLight() {
    // The first position that is empty and that no listed light uses as its
    // index; otherwise the list's length. The light is appended either way.
    int index = static_cast<int>(lights.size());
    for (size_t position = 0; position < lights.size(); ++position) {
        if (lights[position]) continue;
        bool used = false;
        for (Light* light : lights)
            if (light && light->getIndex() == static_cast<int>(position)) used = true;
        if (!used) {
            index = static_cast<int>(position);
            break;
        }
    }
    Light* light = new Light(index);
    lights.push_back(light);
    return light;
}

void Engine::setLight(Light* light, bool enable) {
    assert(light && "setLight needs a light");
    if (!light) return;
    GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(light->getIndex());

    if (!enable) {
        glDisable(glLight);
        // Lighting stays on while any listed light is still on.
        for (Light* listed : lights)
            if (listed && glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(listed->getIndex()))) return;
        glDisable(GL_LIGHTING);
        return;
    }

    const LightDesc& d = *light->getDesc();
    const float colour[4] = {d.colour[0], d.colour[1], d.colour[2], 1};
    glEnable(GL_LIGHTING);
    // The last light switched on decides the front material.
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);

    // Directions are given with x and y negated and z as it is.
    switch (d.type) {
    case LightType::directional: {
        const float position[4] = {-d.direction[0], -d.direction[1], d.direction[2], 0};
        glLightfv(glLight, GL_POSITION, position);
        glLightfv(glLight, GL_DIFFUSE, colour);
        break;
    }
    case LightType::spot: {
        const float position[4] = {d.position[0], d.position[1], d.position[2], 1};
        const float direction[3] = {-d.direction[0], -d.direction[1], d.direction[2]};
        glLightfv(glLight, GL_DIFFUSE, colour);
        glLightfv(glLight, GL_POSITION, position);
        glLightfv(glLight, GL_SPOT_DIRECTION, direction);
        glLightfv(glLight, GL_CONSTANT_ATTENUATION, &d.constantAttenuation);
        glLightf(glLight, GL_SPOT_CUTOFF, 45);
        glLightf(glLight, GL_SPOT_EXPONENT, 25);
        break;
    }
    case LightType::point: {
        const float position[4] = {d.position[0], d.position[1], d.position[2], 1};
        glLightfv(glLight, GL_DIFFUSE, colour);
        glLightfv(glLight, GL_POSITION, position);
        glLightfv(glLight, GL_LINEAR_ATTENUATION, &d.linearAttenuation);
        break;
    }
    default:  // unknown kind: the GL light keeps whatever parameters it had
        break;
    }
    glEnable(glLight);
}

void Engine::setFogStart(float value) { glFogf(GL_FOG_START, value); }

void Engine::setFogEnd(float value) { glFogf(GL_FOG_END, value); }

void Engine::setFogDensity(float value) { glFogf(GL_FOG_DENSITY, value); }

void Engine::setFogColor(float r, float g, float b) {
    const float colour[4] = {r, g, b, 1};
    glFogfv(GL_FOG_COLOR, colour);
}

void Engine::setAmbientLight(float r, float g, float b) {
    const float colour[4] = {r, g, b, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
}
