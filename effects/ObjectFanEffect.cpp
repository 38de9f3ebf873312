// ObjectFanEffect: each fan object is placed by two rotations about the
// origin and a push outward along z; the ribbons follow jittered lines.
#include "effects/ObjectFanEffect.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/Curve.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "geometry/Material.h"
#include "geometry/Mesh.h"
#include "math/Matrix.h"
#include "math/Pi.h"

namespace {

struct TextWindow {
    float start;
    float end;
    int line;
};

// Open at both ends; the first match wins.
constexpr TextWindow textWindows[] = {
    {29.55f, 29.8f, 2},
    {30.4f, 30.65f, 1},
    {50.1f, 50.35f, 3},
    {50.95f, 51.2f, 0},
};

void drawIfLoaded(Mesh* mesh) {
    if (mesh) mesh->draw();
}

void prepareEnvironmentMap(Mesh* mesh, Texture* envTexture) {
    if (!mesh) return;
    for (int i = 0; i < mesh->materialCount(); ++i) {
        Material* material = mesh->materialAt(i);
        material->setStageState(1, RenderState::texturing, RenderState::texturingSphereMap);
        material->setStageState(1, RenderState::blend, RenderState::blendModulate);
        material->setStageTexture(1, envTexture, "");
    }
}

// The nearest and farthest any point of a set's objects can be from the
// fan's centre: each object is its mesh turned a quarter about y and pushed
// out along z by the radius, so its local x runs against the radius and its
// y and z across it.
struct Shell {
    float nearest, farthest;
};

Shell shell(const Mesh& mesh, float radius) {
    const Vec3& lo = mesh.boundsMin;
    const Vec3& hi = mesh.boundsMax;
    const float across = std::max(lo.y * lo.y, hi.y * hi.y) + std::max(lo.z * lo.z, hi.z * hi.z);
    const float along = std::max(std::fabs(radius - lo.x), std::fabs(radius - hi.x));
    return {std::max(0.0f, radius - hi.x), std::sqrt(across + along * along)};
}

Vertex white(float x, float y, float z) {
    Vertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.colour = 0xFFFFFFFFu;
    return vertex;
}

}  // namespace

ObjectFanEffect::~ObjectFanEffect() {
    delete outerMesh;
    delete innerMesh;
    delete textTexture;
    delete ribbonTexture;
    delete envTexture;
    for (Curve* curve : ribbonCurves) delete curve;
}

void ObjectFanEffect::init(Engine* engine) {
    this->engine = engine;
    outerMesh = loadMesh("laati.cmsh");
    innerMesh = loadMesh("laati2.cmsh");
    textTexture = loadTexture(false, "tekst.jpg", true);
    ribbonTexture = loadTexture(false, "fade.jpg", true);
    envTexture = loadTexture(false, "paskat.jpg", true);

    prepareEnvironmentMap(outerMesh, envTexture);
    prepareEnvironmentMap(innerMesh, envTexture);

    // Each curve is a jittered straight line over keys 0 to 9.
    for (Curve*& curve : ribbonCurves) {
        curve = new Curve(CurveMode::cubic);
        const float a = static_cast<float>(std::rand() % 1000 - 500) * 0.0011111111f;
        const float b = static_cast<float>(std::rand() % 1000 - 500) * 0.0013333333f;
        for (int k = 0; k < 10; ++k) {
            const float jitter = static_cast<float>(std::rand() % 1000 - 500) * 0.001f;
            curve->addKey((jitter + a) * static_cast<float>(k) + b, static_cast<float>(k));
        }
    }
    startFrom(ObjectFanState());
}

void ObjectFanEffect::prepareFrame(const ObjectFanState&) const {
    for (int stage = 1; stage >= 0; --stage) {
        engine->setTextureStage(stage);
        engine->setTexture(nullptr);
        glColor4f(0, 0, 0, 0);
    }
}

ObjectFanEffect::Pose ObjectFanEffect::pose(float time) {
    Pose pose;
    if (time > 44.5f) {
        const float k = (time - 44.5f) * 1.5f;
        pose.swing = 50 * std::sin(k) + 50;
        pose.lift = 50 * (std::cos(k + pi<float> / 2) + 1);
        pose.showOuter = true;
    }
    for (const TextWindow& window : textWindows) {
        if (time > window.start && time < window.end) {
            pose.textLine = window.line;
            pose.swing = (time - window.start) * 200;
            pose.showOuter = true;
            pose.showInner = false;
            break;
        }
    }
    return pose;
}

bool ObjectFanEffect::setsApart(const Mesh& outerMesh, const Mesh& innerMesh, const Pose& pose) {
    const Shell outer = shell(outerMesh, pose.swing + 151),
                inner = shell(innerMesh, pose.lift + 101);
    constexpr float apart = 1;  // far beyond the depth buffer's resolution at the fan
    return outer.farthest + apart < inner.nearest || inner.farthest + apart < outer.nearest;
}

bool ObjectFanEffect::ribbonsShown(const Pose& pose) const {
    return pose.showInner && time > 37.6f && time < 48.5f;
}

void ObjectFanEffect::advanceDraw(ObjectFanState& state) const {
    // Advanced per draw, so twice per frame in stereo.
    if (state.ribbonPhase >= 0)
        state.ribbonPhase += dt * 1.9f;
    else if (time >= 37.6f)
        state.ribbonPhase = 0;
    if (ribbonsShown(pose(time)))
        for (float& grey : state.greys) grey = static_cast<float>(std::rand() % 100) * 0.01f;
}

void ObjectFanEffect::render(const ObjectFanState& state) const {
    engine->setRenderState(RenderState::blend, RenderState::blendOff);
    engine->setRenderState(RenderState::culling, RenderState::cullBackCounterClockwise);
    engine->setRenderState(RenderState::texturing, RenderState::texturingClamp);

    const Pose p = pose(time);
    const bool ribbons = ribbonsShown(p);

    // The objects cell by cell, the outer before the inner, each inner one
    // followed by its ribbon pass.
    struct Placed {
        int row, column;
        bool outer;
        int pass;  // the ribbon pass after an inner object, -1 for none
    };
    Placed objects[2 * ObjectFanState::objectCount];
    int count = 0, pass = 0;
    for (int i = 0; i < fanSide; ++i)
        for (int j = 0; j < fanSide; ++j) {
            if (p.showOuter) objects[count++] = {i, j, true, -1};
            if (p.showInner) objects[count++] = {i, j, false, ribbons ? pass++ : -1};
        }

    // With both sets shown, drawing the nearer set whole before the other
    // lets the depth test turn away the hidden parts of the set behind before
    // they are textured. Within a set the order stays; between the sets it
    // can change nothing when no object of one set can touch one of the
    // other (the depth test then has no tie to break) and nothing else sets
    // state between them (the ribbons' colour carries to the next object).
    const int depth = engine->getRenderState(RenderState::depth);
    if (nearerSetFirst && p.showOuter && p.showInner && !ribbons && outerMesh && innerMesh &&
        (depth == RenderState::depthLess || depth == RenderState::depthLessEqual)) {
        const float outerRadius = p.swing + 151, innerRadius = p.lift + 101;
        if (setsApart(*outerMesh, *innerMesh, p)) {
            // The set whose middle object is nearer the eye goes first.
            const Matrix view = engine->getMatrix();  // row r, column c at 4r + c
            const auto eyeDistance = [&](float radius) {
                float squared = 0;
                for (int r = 0; r < 3; ++r) {
                    const float e = view.m[4 * r + 2] * radius + view.m[4 * r + 3];
                    squared += e * e;
                }
                return squared;
            };
            const bool outerFirst = eyeDistance(outerRadius) < eyeDistance(innerRadius);
            std::stable_partition(objects, objects + count,
                                  [&](const Placed& o) { return o.outer == outerFirst; });
        }
    }

    for (int n = 0; n < count; ++n) {
        const Placed& o = objects[n];
        // The same products of the same matrices, in the same order, as
        // drawing them cell by cell: the vertices come out the same.
        engine->pushMatrix();
        engine->rotate(static_cast<float>(o.row - 2) * 22.5f, 1, 0, 0);
        engine->rotate(static_cast<float>(o.column - 2) * 22.5f, 0, 1, 0);
        engine->pushMatrix();
        engine->translate(0, 0, (o.outer ? p.swing + 151 : p.lift + 101));
        engine->rotate(90, 0, 1, 0);
        drawIfLoaded(o.outer ? outerMesh : innerMesh);
        engine->popMatrix();
        if (o.pass >= 0) drawRibbons(state.ribbonPhase, state.greys[o.pass]);
        engine->popMatrix();
    }

    if (p.textLine >= 0) {
        const int w = engine->getWidth();
        const int h = engine->getHeight();
        engine->setTextureStage(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
        const float v = static_cast<float>(p.textLine) / 4;
        if (textTexture)
            textTexture->drawRect(0, static_cast<int>(0.35f * static_cast<float>(h)), w,
                                  static_cast<int>(0.65f * static_cast<float>(h)), 0, v, 1,
                                  v + 0.25f);
    }
}

void ObjectFanEffect::drawRibbons(float phase, float grey) const {
    engine->setTextureStage(0);
    engine->setTexture(ribbonTexture);
    engine->setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
    engine->setRenderState(RenderState::culling, RenderState::cullOff);
    // Opaque, untextured white whatever the states above say.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_TEXTURE_2D);

    const float z0 = 150 - 8 * phase;
    for (int c = 0; c < ribbonCurveCount / 2; ++c) {
        const Curve& x = *ribbonCurves[2 * c];
        const Curve& y = *ribbonCurves[2 * c + 1];
        for (int i = 0; i < 5; ++i) {
            const float s = static_cast<float>(i) * 0.5f + phase;
            const float s2 = static_cast<float>(i + 1) * 0.5f + phase;
            const float z = z0 - 10 * static_cast<float>(i);
            const float z2 = z0 - 10 * static_cast<float>(i + 1);
            const float xs = x.evaluate(s), ys = y.evaluate(s);
            const float xs2 = x.evaluate(s2), ys2 = y.evaluate(s2);
            const Vertex v[4] = {
                white(xs, ys + 0.1f, z),
                white(xs + 0.1f, ys - 0.1f, z),
                white(xs2 - 0.1f, ys2, z2),
                white(xs2 + 0.1f, ys2 - 0.1f, z2),
            };
            engine->drawTriangle(&v[0]);
            engine->drawTriangle(&v[1]);
        }
    }

    engine->setRenderState(RenderState::blend, RenderState::blendOff);
    engine->setRenderState(RenderState::culling, RenderState::cullBackCounterClockwise);
    engine->setTexture(nullptr);
    // Objects drawn after this (blending off, no colour array) take this
    // random grey as their colour.
    glColor3f(grey, grey, grey);
}
