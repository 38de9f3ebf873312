// The middle scene: a five-by-five fan of environment-mapped objects on a
// patch of a sphere, a second set swinging in and out, short text flashes
// with the objects shooting outward, and white ribbons along the fan.
#pragma once

#include "effects/StatefulEffect.h"

class Curve;
class Mesh;
class Texture;

// Everything the fan moves from frame to frame.
struct ObjectFanState {
    static constexpr int objectCount = 25;
    float ribbonPhase = -1;  // below 0 until the ribbons start
    // The random grey each ribbon pass of the last draw left as the current
    // colour, one for each of its objects, when that draw had ribbons.
    float greys[objectCount] = {};
};

class ObjectFanEffect final : public StatefulEffect<ObjectFanState> {
public:
    static constexpr int ribbonCurveCount = 38;
    static constexpr int fanSide = 5;  // five rows of five objects

    ObjectFanEffect() = default;
    ~ObjectFanEffect();
    ObjectFanEffect(const ObjectFanEffect&) = delete;
    ObjectFanEffect& operator=(const ObjectFanEffect&) = delete;

    void init(Engine* engine) override;

    // Where the fan's objects stand at a time, the same for all 25 of them.
    struct Pose {
        float swing = 0;  // outer objects stand at 151 + swing
        float lift = 0;   // inner objects stand at 101 + lift
        bool showOuter = false;
        bool showInner = true;
        int textLine = -1;  // the line of the text image shown, -1 for none
    };
    static Pose pose(float time);
    // Whether, at a pose, every object of one set is at least a unit further
    // from the fan's centre than every object of the other, so that none of
    // one can touch one of the other.
    static bool setsApart(const Mesh& outerMesh, const Mesh& innerMesh, const Pose& pose);

    Texture* textTexture = nullptr;  // four lines, a quarter of the image each
    Texture* envTexture = nullptr;
    Mesh* outerMesh = nullptr;
    Mesh* innerMesh = nullptr;
    Curve* ribbonCurves[ribbonCurveCount] = {};  // pairs: x then y
    Texture* ribbonTexture = nullptr;
    // Draws the nearer of the two sets whole before the other where that
    // cannot change the picture (hidden parts cost less); false draws them
    // cell by cell.
    bool nearerSetFirst = true;

private:
    void prepareFrame(const ObjectFanState& state) const override;
    // A draw moves the ribbons' phase on with dt and, where it draws the
    // ribbons, draws the random grey each of its 25 ribbon passes leaves.
    void advanceDraw(ObjectFanState& state) const override;
    void render(const ObjectFanState& state) const override;

    // Whether a draw at this time and pose draws the ribbons, once beside
    // every inner object.
    bool ribbonsShown(const Pose& pose) const;
    void drawRibbons(float phase, float grey) const;
};
