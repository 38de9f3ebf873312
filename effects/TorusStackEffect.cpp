// TorusStackEffect: the random layouts are drawn with rand() in a fixed order
// at init, so an unseeded run shows the same paths and streaks every time.
#include "effects/TorusStackEffect.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/Curve.h"
#include "engine/DeviceCarry.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "geometry/Material.h"
#include "geometry/Mesh.h"
#include "math/Pi.h"

namespace {

// A mesh that loadMesh left null is drawn as nothing.
void drawIfLoaded(Mesh* mesh) {
    if (mesh) mesh->draw();
}

// A missing image is left out: an untextured full-window rectangle would
// wash the whole scene out in white.
void drawRectIfLoaded(Texture* texture, int left, int top, int right, int bottom, float uLeft,
                      float vBottom, float uRight, float vTop) {
    if (texture) texture->drawRect(left, top, right, bottom, uLeft, vBottom, uRight, vTop);
}

// Every field not set here stays zero from the value-initialised Vertex.
Vertex streakVertex(float x, float y, float z, uint32_t colour, float u, float v) {
    Vertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.colour = colour;
    vertex.u0 = u;
    vertex.v0 = v;
    return vertex;
}

}  // namespace

// Copying is deleted, so each pointer is deleted by this object alone; the streaks hold
// streakTexture without owning it.
TorusStackEffect::~TorusStackEffect() {
    for (Curve* path : paths) delete path;
    for (Texture* texture : flickerTextures) delete texture;
    delete streakTexture;
    delete flashTexture;
    delete sliderTexture;
    delete riderMesh;
    delete torusMesh;
    delete unusedMesh;
    delete light;
}

// The rand() calls must stay in this order, path keys before streaks, for a given seed to give the
// same layouts.
void TorusStackEffect::init(Engine* engine) {
    this->engine = engine;

    for (Curve*& path : paths) path = new Curve(CurveMode::cubic);
    // Keys go round all paths at each step, so the paths draw their values interleaved; keys fall
    // at 0, 2.5, ... 22.5, with values from about -166.7 to 166.3.
    for (int k = 0; k < 10; ++k) {
        for (Curve* path : paths) {
            const float value = static_cast<float>(std::rand() % 1000 - 500) * 0.33333334f;
            path->addKey(value, static_cast<float>(k) * 2.5f);
        }
    }

    char name[16];
    // Index i holds vi<i>.jpg, so the digit and the index match.
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "vi%d.jpg", i);
        flickerTextures[i] = loadTexture(false, name, true);
    }
    streakTexture = loadTexture(false, "fade.jpg", true);
    flashTexture = loadTexture(false, "flo.jpg", true);
    sliderTexture = loadTexture(false, "astu.jpg", true);
    riderMesh = loadMesh("tolba.cmsh");
    torusMesh = loadMesh("torus.cmsh");
    unusedMesh = loadMesh("glaxo.cmsh");
    if (unusedMesh) {
        // Black becomes fully transparent; materials without a texture have
        // nothing to key.
        for (int i = 0; i < unusedMesh->materialCount(); ++i) {
            Texture* texture = unusedMesh->materialAt(i)->textures[0];
            if (texture) texture->setAlpha(255, true);
        }
    }

    // Reset so that fields not set below take their defaults.
    lightDesc = LightDesc{};
    lightDesc.type = LightType::point;
    lightDesc.position[0] = 40;
    lightDesc.position[1] = 200;
    lightDesc.position[2] = 140;
    lightDesc.colour[0] = 1;
    lightDesc.colour[1] = 1;
    lightDesc.colour[2] = 1;
    lightDesc.extent = 900;
    lightDesc.linearAttenuation = 0;
    light = createLight(&lightDesc);
    // Created switched off; render switches it on for the tori and riders and off again before the
    // overlays.
    engine->setLight(light, false);

    // x and z land in -100 to 99, the top in 0 to 49 and the speed in 20 to about 39.3 units a
    // second; the rand() order is x, top, z, speed.
    for (Streak& streak : streaks) {
        streak.x = static_cast<float>(std::rand() % 200 - 100);
        streak.top = static_cast<float>(std::rand() % 50);
        streak.z = static_cast<float>(std::rand() % 200 - 100);
        streak.speed = static_cast<float>(std::rand() % 30 + 30) * 0.6666667f;
        streak.texture = streakTexture;
    }
    TorusStackState start;
    // The state starts with each head at its top, so restart puts the streaks back there.
    for (int i = 0; i < streakCount; ++i) start.streakY[i] = streaks[i].top;
    startFrom(start);
}

void TorusStackEffect::handOn(DeviceCarry& carry) const {
    // Records black ambient light in the carry, the same value render sets through
    // setAmbientLight.
    carry.ambientSet = true;
    carry.ambient[0] = carry.ambient[1] = carry.ambient[2] = 0;
}

void TorusStackEffect::advanceFrame(TorusStackState& state) const {
    // Moved once a frame, not per draw, so both eyes see the same heads; a head falling 30 units a
    // second drops 0.6 in a 0.02 s frame, and nothing wraps it back up.
    for (int i = 0; i < streakCount; ++i) state.streakY[i] -= streaks[i].speed * dt;
}

void TorusStackEffect::prepareFrame(const TorusStackState&) const {
    engine->setLight(light, false);
}

void TorusStackEffect::advanceDraw(TorusStackState& state) const {
    // The shown pair takes the held image and range before any re-pick, so a new pick first shows
    // on the next draw; the fresh image is drawn anew on every draw.
    state.shown = {state.flickerIndex, std::rand() % 10, state.flickerVBottom, state.flickerVTop};
    // About one draw in ten re-picks; vBottom lands in 0 to 0.98 and vTop in 0.5 to 1.48.
    if (std::rand() % 10 == 0) {
        // Coordinates above 1 repeat the image (texturingRepeat).
        state.flickerVBottom = static_cast<float>(std::rand() % 50) * 0.02f;
        state.flickerVTop = static_cast<float>(std::rand() % 50) * 0.02f + 0.5f;
        state.flickerIndex = std::rand() % 10;
    }
}

void TorusStackEffect::render(const TorusStackState& state) const {
    const int width = engine->getWidth();
    const int height = engine->getHeight();

    engine->setTextureStage(0);
    engine->setRenderState(RenderState::texturing, RenderState::texturingRepeat);
    engine->setRenderState(RenderState::culling, RenderState::cullOff);
    engine->setRenderState(RenderState::depth, RenderState::depthLess);
    engine->setMatrixMode(MatrixMode::modelView);
    // Not pushed, so this offset also holds for the riders and streaks drawn below.
    engine->translate(0, -100, 0);
    engine->setLight(light, true);
    // The blend state's colour array stays on, but the tori and riders are
    // drawn opaque.
    engine->setRenderState(RenderState::blend, RenderState::blendColourAdditive);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    engine->pushMatrix();
    // Six tori stand 60 units apart; torus i turns i * 40 / 7 degrees a second, so the top one
    // turns about 34.3, and the pop drops the stacked offsets.
    for (int i = 1; i <= 6; ++i) {
        engine->pushMatrix();
        engine->rotate(static_cast<float>(i) * 0.14285715f * time * 40, 0, 1, 0);
        drawIfLoaded(torusMesh);
        engine->popMatrix();
        engine->translate(0, 60, 0);
    }
    engine->popMatrix();
    // Blending goes off before the riders, so they draw opaque.
    engine->setRenderState(RenderState::blend, RenderState::blendOff);

    drawRiders();

    // The flicker and the overlays after it are drawn unlit.
    engine->setLight(light, false);
    engine->setTextureStage(0);
    engine->setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
    drawFlicker(state.shown, width, height);

    // Unit 1 goes back to modulate, and ambient to black, before the streaks and rectangles.
    engine->setTextureStage(1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    engine->setAmbientLight(0, 0, 0);
    engine->setRenderState(RenderState::none, RenderState::neutralAlternate);

    drawStreaks(state);

    Rect rect;
    if (sliderRect(time, width, height, rect))
        drawRectIfLoaded(sliderTexture, rect.left, rect.top, rect.right, rect.bottom, 0, 0, 1, 1);
    if (flashRect(time, width, height, rect)) {
        engine->setTexture(flashTexture);
        drawRectIfLoaded(flashTexture, rect.left, rect.top, rect.right, rect.bottom, 0, 0, 1, 1);
    }

    // Leaves no texture bound and the neutral state for whatever draws next.
    engine->setTexture(nullptr);
    engine->setRenderState(RenderState::none, RenderState::neutral);
}

void TorusStackEffect::riderTimes(float time, float out[riderPasses]) {
    // Accumulated in single precision: six passes, the last at 20.70.
    int pass = 0;
    // For time 10 the last pass gives 30.70, wrapped to 5.70; wrapping keeps h at 25 or below,
    // while a negative time stays negative.
    for (float a = 0; a < 20.86f && pass < riderPasses; a += 4.14f) {
        float h = a + time;
        // Subtracting 25 from a huge float changes nothing; keep the loop finite.
        if (h > 1e6f) h = std::fmod(h, 25.0f);
        while (h > 25) h -= 25;
        out[pass++] = h;
    }
}

void TorusStackEffect::drawRiders() const {
    float times[riderPasses];
    riderTimes(time, times);
    for (float h : times) {
        const float px = paths[0]->evaluate(h);
        const float pz = paths[2]->evaluate(h) + 50;
        const float qx = paths[0]->evaluate(h + riderLookAhead);
        const float qz = paths[2]->evaluate(h + riderLookAhead) + 50;
        // The heading points from the look-ahead point back to the current one, with x from
        // paths[0] and z from paths[2] plus 50.
        const float heading = std::atan2(px - qx, pz - qz);
        // The radian-to-degree product plus pi, handed to rotate as degrees.
        const float r = heading * 57.295776f + pi<float>;

        engine->setMatrixMode(MatrixMode::modelView);
        engine->pushMatrix();
        // sin(heading + pi/2) is cos(heading) and cos(heading + pi/2) is -sin(heading), so the two
        // riders sit 10 units either side of the path, across its direction.
        engine->translate(px + 10 * std::sin(heading + pi<float> / 2), 0,
                          pz + 10 * std::cos(heading + pi<float> / 2));
        engine->rotate(r, 0, 1, 0);
        drawIfLoaded(riderMesh);
        engine->popMatrix();

        engine->pushMatrix();
        engine->translate(px + 10 * std::sin(heading - pi<float> / 2), 0,
                          pz + 10 * std::cos(heading - pi<float> / 2));
        engine->rotate(r, 0, 1, 0);
        drawIfLoaded(riderMesh);
        engine->popMatrix();
    }
}

void TorusStackEffect::drawFlicker(const TorusFlicker& flicker, int width, int height) const {
    // The held image and a fresh random one, added over the window in one go
    // where the engine can sum them in its texture units.
    Texture* layers[2] = {flickerTextures[flicker.held], flickerTextures[flicker.fresh]};
    // A vTop above 1 repeats the image over part of the window, as the repeat texturing set in
    // render allows.
    engine->drawLayers(layers, 2, 0, 0, width, height, 0, flicker.vBottom, 1, flicker.vTop);
}

void TorusStackEffect::drawStreaks(const TorusStackState& state) const {
    const uint32_t clear = 0x00000000u;
    const uint32_t white = 0xFFFFFFFFu;
    for (int i = 0; i < streakCount; ++i) {
        const Streak& s = streaks[i];
        const float y = state.streakY[i];
        // The two triangles, v[0..2] and v[1..3], make one quad from the head at y to the tail 90
        // below, 4 units across in x and z.
        engine->setTextureStage(0);
        engine->setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
        engine->setTexture(s.texture);
        // A fixed 90-unit tail fading from white at the head to nothing.
        const Vertex v[4] = {
            streakVertex(s.x, y - 90, s.z - 2, clear, 0, 0),
            streakVertex(s.x + 2, y - 90, s.z + 2, clear, 1, 0),
            streakVertex(s.x - 2, y, s.z - 2, white, 0, 1),
            streakVertex(s.x, y, s.z + 2, white, 1, 1),
        };
        engine->drawTriangle(&v[0]);
        engine->drawTriangle(&v[1]);
    }
}

bool TorusStackEffect::sliderRect(float time, int width, int height, Rect& out) {
    // For an 800-pixel window at p = 0.5, m is about 0.29, the centre about 336 and the half width
    // 240, so left is 95 and right is 575.
    if (!(time > 13.676f && time < 15.4f)) return false;
    const float p = time - 13.676f;
    // p over the window's length, 15.4f - 13.676f; past p = 1 the width turns
    // negative and the image is mirrored.
    const double m = p * 0.5800465320592761;
    const double w = width;
    const double centre = w * (1 - 2 * m);
    const double halfWidth = 0.3 * w * std::sin(pi<float> * p);
    out.left = static_cast<int>(centre - halfWidth);
    out.top = static_cast<int>(0.79 * height);
    out.right = static_cast<int>(centre + halfWidth);
    out.bottom = static_cast<int>(0.92 * height);
    return true;
}

bool TorusStackEffect::flashRect(float time, int width, int height, Rect& out) {
    if (!(time > 17.136f && time < 18.136f)) return false;
    const float p = time - 17.136f;
    // Eight window widths out at the ends of the window, none at p = 0.5.
    const double zoom = 2 * (1 - std::sin(pi<float> * p));
    // At p = 0.25 zoom is about 0.586 and q about 0.2 widths; for 800 pixels that is about 161, so
    // left is -80 and right is 880.
    const double q = width * zoom * zoom * zoom;
    out.left = static_cast<int>(0.1 * width - q);
    out.top = static_cast<int>(-q);
    out.right = static_cast<int>(0.9 * width + q);
    out.bottom = static_cast<int>(height + q);
    return true;
}
