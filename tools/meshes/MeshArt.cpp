// Mesh shapes. Sizes follow the effects: a torus ring for the stack, a rider
// craft, a tower segment with its fly-out blade, two fan objects, and two
// small meshes that are loaded but never drawn.
//
// Winding. The demo's view matrix mirrors left and right, which turns every
// on-screen winding around. The tower culls with clockwise front faces, so its
// meshes keep the usual counter-clockwise-from-outside winding: mirrored, that
// is clockwise on screen and survives. The fan culls with counter-clockwise
// front faces, so its meshes are wound clockwise seen from outside. The torus
// stack draws without culling; its meshes keep the usual winding.
#include "tools/meshes/MeshArt.h"

#include <algorithm>
#include <cmath>

#include "math/Pi.h"

namespace {

// x → sign(x)·|x|^e, the superellipse profile.
float signedPower(float x, float e) { return std::copysign(std::pow(std::fabs(x), e), x); }

// sin(pi x) for x in 0..1, never below zero (the sine of pi rounds to a tiny
// negative value, which a fractional power would turn into NaN).
float arch(float x) { return std::max(0.0f, std::sin(pi<float> * x)); }

// Adds the polygon wound so that its front faces away from `centre`.
void outwardPolygon(MeshBuilder& m, std::vector<Float3> points, Float3 centre, float uvPerUnit) {
    Float3 a = points[0], b = points[1], c = points[2];
    Float3 middle;
    for (const Float3& p : points) middle = middle + p * (1.0f / points.size());
    if (dot(cross(b - a, c - a), middle - centre) < 0) std::reverse(points.begin(), points.end());
    m.polygon(points, uvPerUnit);
}

// Torus for the stack: outer radius 40, tilted 18 degrees so it wobbles as the
// effect spins it about the vertical axis.
//
// The stack's only light is above the tori and behind them, and the scene
// runs without ambient light, so true normals would leave every face turned
// to the viewer black. The normals are bent up and in towards the ring's
// axis, a direction the spin carries round with each point: the near side of
// each ring then catches the light over its upper half and darkens towards
// its underside. The bend is shorter than the normal, so no normal turns
// against its face.
MeshBuilder torus() {
    MeshBuilder m;
    const float major = 31, minor = 9, tilt = 18 * pi<float> / 180;
    const float up = 0.55f, in = 0.75f;
    m.beginMaterial("ring.jpg");
    m.surface(
        64, 20,
        [&](float s, float t) {
            float theta = -2 * pi<float> * s, phi = 2 * pi<float> * t;
            return Float3{(major + minor * std::cos(phi)) * std::cos(theta), minor * std::sin(phi),
                          (major + minor * std::cos(phi)) * std::sin(theta)};
        },
        4, 1);
    m.bendNormalsFrom(0, [&](Float3 p, Float3 n) {
        Float3 outward = normalized(Float3{p.x, 0, p.z});
        return n + Float3{0, up, 0} - outward * in;
    });
    m.transformFrom(
        0, [&](Float3 p) { return rotateX(p, tilt); }, [&](Float3 n) { return rotateX(n, tilt); });
    return m;
}

// Superellipsoid centred at `centre` with half-extents `radii`, poles along
// y; exponent 1 gives an ellipsoid, smaller values a rounded box.
void superellipsoid(MeshBuilder& m, Float3 centre, Float3 radii, float exponent, int columns,
                    int rows, float uRepeat = 1, float vRepeat = 1) {
    m.surface(
        columns, rows,
        [&](float s, float t) {
            float eta = -pi<float> / 2 + pi<float> * t, omega = -2 * pi<float> * s;
            float ring = signedPower(std::cos(eta), exponent);
            return centre + Float3{radii.x * ring * signedPower(std::cos(omega), exponent),
                                   radii.y * signedPower(std::sin(eta), exponent),
                                   radii.z * ring * signedPower(std::sin(omega), exponent)};
        },
        uRepeat, vRepeat);
}

// A body lofted along z from z0 to z1 around (x, y), with a rounded
// cross-section of half-width width(t) and half-height height(t).
template <class Width, class Height>
void loft(MeshBuilder& m, float x, float y, float z0, float z1, Width width, Height height,
          int columns, int rows) {
    m.surface(columns, rows, [&](float s, float t) {
        float a = 2 * pi<float> * s;
        return Float3{x + width(t) * signedPower(std::cos(a), 0.7f),
                      y + height(t) * signedPower(std::sin(a), 0.7f), z0 + (z1 - z0) * t};
    });
}

// A convex prism: the outline's points are mapped to 3D by place(a, b, c) at
// c = low and c = high; every face is turned to face away from the centre.
template <class Place>
void convexPrism(MeshBuilder& m, const std::vector<std::pair<float, float>>& outline, float low,
                 float high, Place place, float uvPerUnit) {
    std::vector<Float3> bottom, top;
    Float3 centre;
    for (const auto& p : outline) {
        bottom.push_back(place(p.first, p.second, low));
        top.push_back(place(p.first, p.second, high));
        centre = centre + (bottom.back() + top.back()) * (0.5f / outline.size());
    }
    outwardPolygon(m, bottom, centre, uvPerUnit);
    outwardPolygon(m, top, centre, uvPerUnit);
    for (size_t i = 0; i < outline.size(); ++i) {
        size_t j = (i + 1) % outline.size();
        outwardPolygon(m, {bottom[i], bottom[j], top[j], top[i]}, centre, uvPerUnit);
    }
}

Float3 alongZ(float a, float b, float c) { return {a, b, c}; }
Float3 alongY(float a, float b, float c) { return {a, c, b}; }

// Rider: a craft 25 units long with its nose at −z; the torus effect turns
// local +z to point back along the path. The pairs fly 20 units apart, so the
// wings (23 across) leave a gap between the two. Built at 14 units and scaled.
MeshBuilder rider() {
    MeshBuilder m;
    const float scale = 1.8f;
    // Fattest behind the middle, pointed at the nose, rounded at the tail.
    auto profile = [](float t) { return std::pow(arch(std::pow(1 - t, 0.7f)), 0.45f); };
    m.beginMaterial("hull.jpg");
    loft(
        m, 0, 0, -7, 7, [&](float t) { return 2.6f * profile(t); },
        [&](float t) { return 1.5f * profile(t); }, 24, 20);
    for (float side : {1.0f, -1.0f}) {
        std::vector<std::pair<float, float>> wing = {
            {side * 1.6f, -0.5f}, {side * 1.6f, 4.6f}, {side * 6.2f, 5.8f}, {side * 6.2f, 4.0f}};
        convexPrism(m, wing, -0.22f, 0.22f, alongY, 0.15f);
    }
    m.beginMaterial("canopy.jpg");
    superellipsoid(m, {0, 1.0f, -1.2f}, {1.1f, 0.9f, 2.6f}, 1, 16, 10);
    m.beginMaterial("thruster.jpg");
    for (float side : {1.0f, -1.0f})
        loft(
            m, side * 6.2f, 0, 2.8f, 7.0f, [](float t) { return 0.7f * std::pow(arch(t), 0.3f); },
            [](float t) { return 0.7f * std::pow(arch(t), 0.3f); }, 12, 6);
    m.scaleAll(scale);
    return m;
}

// Tower segment, 13 units high: a slim hub of Ice plates that meets the next
// segment's hub end to end, so the stack reads as one spine, and through it
// a vane of Ice plates 124 units across with an Ember lamp at each tip. Each
// segment is turned further than the last, so the vanes wind round the spine
// in a wide spiral that fills the middle of the frame.
//
// The tower's one light sits near the viewer and nothing else lights it, so
// a face turned a little away would go dark at once. The vanes' normals are
// one and a half times as long and the lamps' two and a half times: the
// light saturates them over a wider turn, so the vanes stay plates of light
// for most of their turn and the lamps glow whenever they face the viewer.
MeshBuilder towerSegment() {
    MeshBuilder m;
    const float height = 13;
    auto radius = [](float t) { return 6.5f + 2.0f * std::sqrt(arch(t)); };
    m.beginMaterial("panel.jpg");
    m.surface(
        24, 8,
        [&](float s, float t) {
            float a = -2 * pi<float> * s, r = radius(t);
            return Float3{r * std::cos(a), height * t, r * std::sin(a)};
        },
        2, 0.5f);
    const Float3 centre{0, height * 0.5f, 0};
    for (float y : {0.0f, height}) {
        std::vector<Float3> cap;
        for (int i = 0; i < 24; ++i) {
            float a = 2 * pi<float> * i / 24;
            cap.push_back({radius(0) * std::cos(a), y, radius(0) * std::sin(a)});
        }
        outwardPolygon(m, cap, centre, 1 / 12.0f);
    }
    int vanes = m.vertexCount();
    for (float side : {1.0f, -1.0f})
        convexPrism(m,
                    {{side * 6, 1.5f},
                     {side * 52, 3.5f},
                     {side * 58, 5},
                     {side * 58, 8},
                     {side * 52, 9.5f},
                     {side * 6, 11.5f}},
                    -1.6f, 1.6f, alongZ, 1 / 26.0f);
    m.scaleNormalsFrom(vanes, 1.5f);
    m.beginMaterial("lamp.jpg");
    int lamps = m.vertexCount();
    for (float side : {1.0f, -1.0f})
        convexPrism(m, {{side * 57, 4}, {side * 62, 4}, {side * 62, 9}, {side * 57, 9}}, -2.4f,
                    2.4f, alongZ, 1 / 5.0f);
    m.scaleNormalsFrom(lamps, 2.5f);
    return m;
}

// Fly-out blade: rests along the vane (x 0 to 50) and slides out along +x,
// past the lamps, turning up as it goes: the tower opens like a flower.
MeshBuilder flyoutBlade() {
    MeshBuilder m;
    m.beginMaterial("blade.jpg");
    convexPrism(m, {{0, 4.5f}, {38, 4}, {50, 6.5f}, {38, 9}, {0, 8.5f}}, -1.2f, 1.2f, alongZ,
                1 / 25.0f);
    m.scaleNormalsFrom(0, 1.5f);
    return m;
}

// A square frame around the y axis: a superellipse path of centre-line
// radius `radius` swept with a rounded cross-section `halfWidth` across and
// `halfDepth` high (superquadric toroid). The front faces +y.
void squareFrame(MeshBuilder& m, float radius, float halfWidth, float halfDepth, float pathShape,
                 float sectionShape, int columns, int rows, float uRepeat, float vRepeat) {
    m.surface(
        columns, rows,
        [&](float s, float t) {
            float theta = -2 * pi<float> * s, phi = 2 * pi<float> * t;
            float r = radius + halfWidth * signedPower(std::cos(phi), sectionShape);
            return Float3{r * signedPower(std::cos(theta), pathShape),
                          halfDepth * signedPower(std::sin(phi), sectionShape),
                          r * signedPower(std::sin(theta), pathShape)};
        },
        uRepeat, vRepeat);
}

// The fan sets its 25 objects on a sphere 22.5 degrees apart, each share of
// the sphere 0.4 of its distance across, and turns local +x towards the
// viewer. The tiles swing between 151 and 251 units out and the gems between
// 101 and 201, crossing over at 176: whichever is in front, the nearer set
// must fill the frame, or the gaps show black. So both are wider than their
// share where they must fill alone and overlap their neighbours where they
// come nearer; flat fronts meeting at 22.5 degrees cut each other cleanly
// halfway between their centres, like the facets of a dome.

// Outer fan object: a chrome window frame 94 units across (its share out to
// 235 units), 10 deep, with a window 26 across. When the frames swing in
// front of the gems, each gem shows through its window; the window is small
// enough that the neighbours' overlapping edges behind it stay hidden.
MeshBuilder outerFanObject() {
    MeshBuilder m;
    m.beginMaterial("plate.jpg");
    squareFrame(m, 30, 17, 5, 0.3f, 0.7f, 64, 12, 4, 1);
    m.transformFrom(
        0, [](Float3 p) { return rotateZ(p, -pi<float> / 2); },
        [](Float3 n) { return rotateZ(n, -pi<float> / 2); });
    m.reverseWinding();
    return m;
}

// Inner fan object: a cut gem 38 units across, its table facing +x, set on a
// plate 48 across with cut corners just behind its girdle: the settings fill
// the frame alone at 101 units, and out to 120 when the frames behind them
// are too far (beyond 235) to fill the gaps. No larger: every pixel the
// settings overlap is drawn twice, and the fan is the show's heaviest fill.
MeshBuilder innerFanObject() {
    MeshBuilder m;
    m.beginMaterial("gem.jpg");
    const int sides = 8;
    const Float3 centre{0, 0, 0};
    auto ring = [&](float x, float radius, int i) {
        float a = 2 * pi<float> * i / sides + pi<float> / sides;
        return Float3{x, radius * std::cos(a), radius * std::sin(a)};
    };
    const float girdle = 19, table = 9;
    std::vector<Float3> top;
    for (int i = 0; i < sides; ++i) top.push_back(ring(7, table, i));
    outwardPolygon(m, top, centre, 1 / 16.0f);
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        outwardPolygon(
            m, {ring(7, table, i), ring(7, table, j), ring(1, girdle, j), ring(1, girdle, i)},
            centre, 1 / 16.0f);
        outwardPolygon(
            m, {ring(1, girdle, i), ring(1, girdle, j), ring(-1, girdle, j), ring(-1, girdle, i)},
            centre, 1 / 16.0f);
        outwardPolygon(m, {ring(-1, girdle, i), ring(-1, girdle, j), Float3{-10, 0, 0}}, centre,
                       1 / 16.0f);
    }
    // The setting: a flat plate with cut corners behind the girdle. Flat
    // faces keep one normal each, so the environment map slides smoothly
    // across them; the front's texture is centred on the gem.
    m.beginMaterial("setting.jpg");
    const float half = 24, cut = 5, front = -1, back = -5;
    const std::pair<float, float> outline[] = {
        {-half + cut, -half}, {half - cut, -half}, {half, -half + cut}, {half, half - cut},
        {half - cut, half},   {-half + cut, half}, {-half, half - cut}, {-half, -half + cut}};
    const Float3 middle{(front + back) / 2, 0, 0};
    int first = m.vertexCount();
    for (const auto& p : outline)
        m.vertex({front, p.first, p.second}, {1, 0, 0}, 0.5f + p.first / (2 * half),
                 0.5f + p.second / (2 * half));
    for (int i = 1; i + 1 < 8; ++i) m.triangle(first, first + i, first + i + 1);
    std::vector<Float3> backCap;
    for (const auto& p : outline) backCap.push_back({back, p.first, p.second});
    outwardPolygon(m, backCap, middle, 1 / 66.0f);
    for (int i = 0; i < 8; ++i) {
        const auto &a = outline[i], &b = outline[(i + 1) % 8];
        outwardPolygon(m,
                       {{back, a.first, a.second},
                        {back, b.first, b.second},
                        {front, b.first, b.second},
                        {front, a.first, a.second}},
                       middle, 1 / 66.0f);
    }
    m.reverseWinding();
    return m;
}

// Loaded, never drawn: a small fruit.
MeshBuilder spareFruit() {
    MeshBuilder m;
    m.beginMaterial("skin.jpg");
    m.surface(16, 10, [](float s, float t) {
        float psi = pi<float> * t, a = -2 * pi<float> * s;
        float r = 5 * std::sin(psi) * (1 + 0.08f * std::cos(2 * psi));
        return Float3{r * std::cos(a), -4.5f * std::cos(psi), r * std::sin(a)};
    });
    return m;
}

// Loaded, never drawn: a small spiral disc around a bright core. Both
// materials carry textures; black in them is keyed out at load time.
MeshBuilder spareGalaxy() {
    MeshBuilder m;
    m.beginMaterial("spiral.jpg");
    const int sides = 24;
    for (float side : {1.0f, -1.0f}) {
        int centre = m.vertex({0, side * 0.3f, 0}, {0, side, 0}, 0.5f, 0.5f);
        for (int i = 0; i <= sides; ++i) {
            float a = 2 * pi<float> * i / sides;
            m.vertex({6 * std::cos(a), side * 0.3f, 6 * std::sin(a)}, {0, side, 0},
                     0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        }
        for (int i = 0; i < sides; ++i) {
            // Counter-clockwise seen from the side the normal points to.
            if (side > 0)
                m.triangle(centre, centre + 2 + i, centre + 1 + i);
            else
                m.triangle(centre, centre + 1 + i, centre + 2 + i);
        }
    }
    m.surface(sides, 1, [](float s, float t) {
        float a = -2 * pi<float> * s;
        return Float3{6 * std::cos(a), -0.3f + 0.6f * t, 6 * std::sin(a)};
    });
    m.beginMaterial("spark.jpg");
    superellipsoid(m, {}, {1.5f, 1.5f, 1.5f}, 1, 12, 8);
    return m;
}

}  // namespace

std::vector<NamedMesh> buildShowMeshes() {
    std::vector<NamedMesh> meshes;
    meshes.push_back({"kierop.cmsh", towerSegment()});
    meshes.push_back({"mela.cmsh", spareFruit()});
    meshes.push_back({"poetk.cmsh", flyoutBlade()});
    meshes.push_back({"tolba.cmsh", rider()});
    meshes.push_back({"torus.cmsh", torus()});
    meshes.push_back({"glaxo.cmsh", spareGalaxy()});
    meshes.push_back({"laati.cmsh", outerFanObject()});
    meshes.push_back({"laati2.cmsh", innerFanObject()});
    return meshes;
}
