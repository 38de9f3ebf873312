// RipplesShow: the timeline is two rows and an end.
#include "examples/RipplesShow.h"

#include "demo/Timeline.h"
#include "examples/RipplesEffect.h"

const std::vector<ShowCast::Member>& RipplesShow::members() {
    // The rehearsal draws it once, early, before the first frame needs it.
    static const std::vector<ShowCast::Member> cast = {
        ShowCast::member<RipplesEffect>("ripples", ripplesScene, {1.0f}),
    };
    return cast;
}

RipplesShow::RipplesShow() : cast(members()) {}

void RipplesShow::onInit() {
    cast.create(*this);
    cast.rehearse(*this, camera, nullptr, stillCamera);
    keepDeviceState();
}

void RipplesShow::onUpdate(float dtSeconds) {
    time += dtSeconds;
    if (time > end) {
        quit();
        return;
    }
    ShowCast::Shot shot;
    shot.time = time;
    shot.dt = dtSeconds;
    shot.scene = ripplesScene;
    shot.cameraMode = time < swayFrom ? stillCamera : gentleSwayCamera;
    cast.startFrame(*this);
    ShowCast::resetFrameState(*this);
    cast.drawFrame(*this, camera, shot);
}

void RipplesShow::onExit() { cast.destroy(); }
