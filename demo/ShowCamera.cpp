// ShowCamera: the three camera animations, the mono camera and the two stereo
// passes.
#include "demo/ShowCamera.h"

#include <cmath>

#include "demo/Timeline.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "math/Matrix.h"
#include "math/Vec3.h"

namespace {

// Half a degree in radians (pi / 360) to the eleven digits the stereo
// frustum has always been computed with; the exact value would move some
// frustum planes by a float's last bit.
constexpr double radiansPerHalfDegree = 0.00872664625;

// Sets the colour write mask for an eye's colour code, always writing alpha; a code outside 0 to 7
// leaves the mask as it was.
void applyColourMask(Engine& engine, int code) {
    // Each row is red, green, blue for one code: 0 red only, 3 green and blue, 6 all channels, 7
    // none.
    static const bool masks[8][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
        {true, false, true},  {true, true, false},  {true, true, true},   {false, false, false},
    };
    if (code < 0 || code > 7) return;
    engine.setColorMask(masks[code][0], masks[code][1], masks[code][2], true);
}

}  // namespace

// Only the two sway modes read t and b; the still mode zeroes x and y of eye and target. Every
// recognised mode then sets the same depths, up vector and eye separation.
bool ShowCamera::animate(int mode, float t, float b) {
    switch (mode) {
    case stillCamera:
        fov = 50;
        target[0] = 0;
        target[1] = 0;
        eye[0] = 0;
        eye[1] = 0;
        break;
    case wideSwayCamera:
        // At beat 0 the stereo field of view is 30 degrees; beat 1 with beatGain 1 widens it to
        // 65.
        fov = b * 35 * beatGain + 30;
        target[0] = std::cos(0.93f * t) * 81.1f * swayGain;
        target[1] = std::sin(1.12f * t) * 75.5f * swayGain;
        eye[0] = std::sin(0.73f * t) * (b * beatGain + 24 * swayGain);
        eye[1] = std::cos(0.54f * t + b * beatGain) * 30.6f * swayGain;
        break;
    case gentleSwayCamera:
        fov = b * 7.5f * beatGain + 30;
        target[0] = std::cos(0.13f * t) * 11.1f * swayGain;
        target[1] = std::sin(0.22f * t) * 15.5f * swayGain;
        eye[0] = std::sin(0.33f * t) * (b * beatGain + 8.4f * swayGain);
        eye[1] = std::cos(0.14f * t + b * beatGain) * 7.6f * swayGain;
        break;
    default: return false;
    }
    target[2] = 400;
    eye[2] = 0;
    up[0] = 0;
    up[1] = 1;
    up[2] = 0;
    // Derived from the focal length each frame, so the default 40 gives a separation of 2.
    eyeSeparation = focalLength * 0.05f;
    return true;
}

// The gains take effect at the next animate call, the field of view at the next loadMono.
void ShowCamera::setLook(const Look& look) {
    swayGain = look.sway;
    beatGain = look.cameraBeat;
    monoFov = look.fov;
}

// Uses monoFov from the look rather than fov, with near plane 0.1 and far plane 1000.
void ShowCamera::loadMono(Engine& engine, float aspect) const {
    engine.setMatrixMode(MatrixMode::projection);
    Matrix projection;
    projection.setPerspective(0.1f, 1000, monoFov, aspect);
    engine.loadMatrix(projection);
    engine.setMatrixMode(MatrixMode::modelView);
    engine.setColorMask(true, true, true, true);
    engine.loadMatrix(
        lookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]));
}

void ShowCamera::loadStereoPass(Engine& engine, int pass, double aspect) const {
    // The stored target is a direction from the eye here; r points sideways.
    Vec3 r;
    // The cross product target x up; with target (0, 0, 400) and up (0, 1, 0) it is (-400, 0, 0),
    // normalised to (-1, 0, 0).
    r.x = target[1] * up[2] - up[1] * target[2];
    r.y = up[0] * target[2] - target[0] * up[2];
    r.z = up[1] * target[0] - up[0] * target[1];
    normalize(r);
    const float half = eyeSeparation * 0.5f;
    r.x *= half;
    r.y *= half;
    r.z *= half;

    engine.setMatrixMode(MatrixMode::projection);
    engine.loadIdentity();
    // The near plane's half height: tan of half the field of view times the near distance 0.1, so
    // 50 degrees gives about 0.0466.
    const double top = std::tan(fov * radiansPerHalfDegree) * 0.1;
    const double w = aspect * top;
    // Half the separation scaled from the focal distance to the near plane: separation 2 and focal
    // length 40 give 0.0025.
    const double shift = eyeSeparation * (0.1 / focalLength) * 0.5;
    engine.setFrustum(-w - shift, w - shift, -top, top, 0.1, 1000);
    engine.setMatrixMode(MatrixMode::modelView);

    // Pass 0 moves the eye by +r and takes rightColour; any other pass moves it by -r and takes
    // leftColour.
    const float sign = pass == 0 ? 1.0f : -1.0f;
    applyColourMask(engine, pass == 0 ? rightColour : leftColour);
    const float ex = eye[0] + sign * r.x;
    const float ey = eye[1] + sign * r.y;
    const float ez = eye[2] + sign * r.z;
    // The look-at point is the shifted eye plus target, so both eyes look along the same
    // direction.
    engine.loadMatrix(
        lookAt(ex, ey, ez, ex + target[0], ey + target[1], ez + target[2], up[0], up[1], up[2]));
}
