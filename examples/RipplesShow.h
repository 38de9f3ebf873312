// A program with a cast and a timeline of its own, built on the show's
// interfaces: the ripples (RipplesEffect) as its one scene, a still camera
// until swayFrom, then the gentle sway, the end at `end`. Every frame starts
// from the device kept at start, as the show's do.
#pragma once

#include <vector>

#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "engine/Engine.h"

class RipplesShow : public Engine {
public:
    static constexpr int ripplesScene = 0;
    static constexpr float swayFrom = 4;
    static constexpr float end = 12;
    // The cast: one member.
    static const std::vector<ShowCast::Member>& members();

    RipplesShow();

    void onInit() override;
    void onUpdate(float dtSeconds) override;
    void onExit() override;

private:
    ShowCast cast;
    ShowCamera camera;
    float time = 0;
};
