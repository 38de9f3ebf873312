// The middle scene: a five-by-five fan of environment-mapped objects on a
// patch of a sphere, a second set swinging in and out, short text flashes
// with the objects shooting outward, and white ribbons along the fan.
#pragma once

#include "effects/Effect.h"

class Curve;
class Mesh;
class Texture;

class ObjectFanEffect final : public Effect {
public:
    static constexpr int ribbonCurveCount = 38;
    static constexpr int fanSide = 5;  // five rows of five objects

    ObjectFanEffect() = default;
    ~ObjectFanEffect();
    ObjectFanEffect(const ObjectFanEffect&) = delete;
    ObjectFanEffect& operator=(const ObjectFanEffect&) = delete;

    void init(Engine* engine) override;
    void update() override;
    void draw() override;
    void skipFrame(int draws) override;
    void restart() override;

    // Where the fan's objects stand at a time, the same for all 25 of them.
    struct Pose {
        float swing = 0;  // outer objects stand at 151 + swing
        float lift = 0;   // inner objects stand at 101 + lift
        bool showOuter = false;
        bool showInner = true;
        int textLine = -1;  // the line of the text image shown, -1 for none
    };
    static Pose pose(float time);

    Texture* textTexture = nullptr;  // four lines, a quarter of the image each
    Texture* envTexture = nullptr;
    Mesh* outerMesh = nullptr;
    Mesh* innerMesh = nullptr;
    Curve* ribbonCurves[ribbonCurveCount] = {};  // pairs: x then y
    Texture* ribbonTexture = nullptr;
    float ribbonPhase = -1;  // below 0 until the ribbons start

private:
    // The state one draw moves on: the ribbons' phase grows with dt.
    void advanceRibbons();
    // Whether a draw at this pose draws the ribbons, once beside every inner object.
    bool ribbonsShown(const Pose& pose) const;
    // The random grey a ribbon pass leaves as the current colour.
    static float nextGrey();
    void drawRibbons();
};
