// SegmentTowerEffect: the column is built on the model-view stack, each
// segment standing on the transform of the one before it.
#include "effects/SegmentTowerEffect.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Light.h"
#include "geometry/Mesh.h"

namespace {

// A mesh that loadMesh left null is skipped, so the column still draws without it.
void drawIfLoaded(Mesh* mesh) {
    if (mesh) mesh->draw();
}

}  // namespace

// The copy operations are deleted, so each of these pointers is deleted by one object only.
SegmentTowerEffect::~SegmentTowerEffect() {
    delete segmentMesh;
    delete spareMesh;
    delete flyoutMesh;
    delete light;
}

void SegmentTowerEffect::init(Engine* engine) {
    this->engine = engine;
    segmentMesh = loadMesh("kierop.cmsh");
    spareMesh = loadMesh("mela.cmsh");
    flyoutMesh = loadMesh("poetk.cmsh");

    LightDesc desc{};
    desc.type = LightType::point;
    desc.position[0] = 40;
    desc.position[1] = 30;
    desc.position[2] = 60;
    desc.colour[0] = 1;
    desc.colour[1] = 1;
    desc.colour[2] = 0.8f;
    desc.extent = 700;
    desc.linearAttenuation = 0;
    light = createLight(&desc);
    // The light is created switched off; prepareFrame and render switch it on, and render switches
    // it off again at its end.
    engine->setLight(light, false);
    startFrom(SegmentTowerState());
}

void SegmentTowerEffect::prepareFrame(const SegmentTowerState&) const {
    engine->setLight(light, true);
    engine->setTextureStage(1);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void SegmentTowerEffect::render(const SegmentTowerState&) const {
    engine->setLight(light, true);
    engine->setMatrixMode(MatrixMode::modelView);
    engine->pushMatrix();
    // The column sits 300 units out along z and turns about y by 29 degrees per second of time.
    engine->translate(0, 0, 300);
    engine->setRenderState(RenderState::culling, RenderState::cullBackClockwise);
    engine->rotate(time * 29, 0, 1, 0);
    drawColumn();
    engine->popMatrix();
    engine->setTexture(nullptr);
    engine->setLight(light, false);
}

SegmentTowerEffect::ColumnSize SegmentTowerEffect::columnSize(float time) {
    float count = std::min((time - 67) * 3.5f, 28.0f);
    if (time > 82) count -= (time - 82) * 3;
    // Before 67 s and after about 91.3 s the column is empty, never negative.
    if (count < 0) count = 0;
    // At 70 s the count is 10.5, so 10 whole segments and a newest one half risen; at 90 s it is
    // 28 minus 24, so 4.
    const int whole = static_cast<int>(count);
    return {count, whole, count - static_cast<float>(whole)};
}

double SegmentTowerEffect::flyoutFront(float time) {
    // The constants are 75.4f and 1/6.9f widened to double.
    const double progress = (time - 75.40000009536743) * 0.14492753422878743;
    // Zero until 75.4 s, reaching 28 at about 82.3 s; at 78.85 s it is 14.
    return std::clamp(progress, 0.0, 1.0) * 28;
}

void SegmentTowerEffect::drawColumn() const {
    engine->pushMatrix();
    engine->translate(0, -180, 0);

    const ColumnSize size = columnSize(time);
    const float c = size.count;
    const int n = size.whole;
    const float frac = size.fraction;
    const bool flying = time > 75.4f;
    const double g = flying ? flyoutFront(time) : 0.0;
    const int k = static_cast<int>(g);

    for (int i = 0; i < n; ++i) {
        engine->pushMatrix();
        // The newest segment's turn starts at the previous segment's angle, (i - 1) * 63, and
        // reaches its own as fraction grows; it also skips the tilt about z.
        if (i == n - 1) {
            engine->rotate(time * 4 + (static_cast<float>(i - 1) + frac) * 63, 0, 1, 0);
        } else {
            engine->rotate(time * 4 + static_cast<float>(i) * 63, 0, 1, 0);
            // Segments more than two below the count tilt, up to 48 degrees; with count 10.5,
            // segment 7 tilts 36.
            engine->rotate(-24 * std::clamp(c - static_cast<float>(i) - 2, 0.0f, 2.0f), 0, 0, 1);
        }
        engine->rotate(14.5f * std::sin(0.6f * time + static_cast<float>(i)), 0, 1, 0);
        drawIfLoaded(segmentMesh);

        // A fly-out is drawn in its segment's frame, turned d * 7.5 degrees and pushed d * 20
        // along x, with d capped at 4, so at most 30 degrees and 80 units.
        if (flying && i < k) {
            double d = g - i;
            if (d > 0) {
                d = std::min(d, 4.0);
                engine->rotate(static_cast<float>(d * 7.5), 0, 0, 1);
                engine->translate(static_cast<float>(d * 20), 0, 0);
                drawIfLoaded(flyoutMesh);
            }
        }
        engine->popMatrix();

        // These stay on the stack: the next segment stands on this one.
        engine->rotate(14.2f * std::cos(static_cast<float>(i) + time), 1, 0, 0);
        if (i == n - 2)
            engine->translate(0, frac * 13, 0);  // the newest segment rises into place
        else
            engine->translate(0, 13, 0);
    }
    // One pop undoes the -180 offset and every segment's sway and step, since all of them were
    // applied after the push at the top.
    engine->popMatrix();
}
