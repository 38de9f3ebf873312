// The closing scene: a column of lit mesh segments that grows piece by piece,
// twists and sways, sends a second object out of each segment late on, and
// finally shrinks away. Everything drawn is a function of time.
#pragma once

#include "effects/StatefulEffect.h"

class Light;
class Mesh;

// The tower moves nothing from frame to frame: everything it draws is a
// function of time.
struct SegmentTowerState {};

class SegmentTowerEffect final : public StatefulEffect<SegmentTowerState> {
public:
    SegmentTowerEffect() = default;
    ~SegmentTowerEffect();
    SegmentTowerEffect(const SegmentTowerEffect&) = delete;
    SegmentTowerEffect& operator=(const SegmentTowerEffect&) = delete;

    void init(Engine* engine) override;

    // The column's height in segments at a time: count grows 3.5 a second
    // from 67 s up to 28 and shrinks 3 a second after 82 s; whole is count
    // truncated and fraction what is left, the newest segment's progress.
    struct ColumnSize {
        float count;
        int whole;
        float fraction;
    };
    static ColumnSize columnSize(float time);
    // How far the fly-outs have travelled up the column (0 to 28 segments).
    static double flyoutFront(float time);

    Mesh* segmentMesh = nullptr;
    Mesh* spareMesh = nullptr;  // loaded with the others, never drawn
    Mesh* flyoutMesh = nullptr;
    Light* light = nullptr;

private:
    // The light on, the second texture unit off.
    void prepareFrame(const SegmentTowerState& state) const override;
    void render(const SegmentTowerState& state) const override;
    void drawColumn() const;
};
