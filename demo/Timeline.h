// The show's fixed timeline: which scene and camera run when, the times of
// the closing capture, slide and end, and the frame rate the show is tuned
// for. The show, its capture, the still renderer, the beat trace and the
// music's score all read their times from here.
#pragma once

// The scenes the timeline switches between; the image-flash overlay is drawn
// over every scene and is none of them.
enum Scene { torusStackScene = 0, segmentTowerScene = 1, objectFanScene = 2, blobScene = 3 };

// Camera animations: a still camera, a wide sway and a gentle sway.
enum CameraMode { stillCamera = 0, wideSwayCamera = 1, gentleSwayCamera = 2 };

namespace timeline {

// The thresholds' precisions are part of the timeline: the scene switches and
// the capture compare in double, the slide and the end in float.
constexpr double torusStackStart = 11.03;
constexpr double objectFanStart = 23.994;
constexpr double captureTime = 68.0;
constexpr float slideStart = 82.0f;
constexpr float showEnd = 99.5f;

// The frame rate the beat's recurrence is tuned for: stepped runs (captures,
// traces, stills, the timed show) step at it unless told otherwise.
constexpr int beatFrameRate = 60;

// What the timeline assigns in a frame at time t (strictly after each switch).
// Before the first switch it assigns nothing and the configured scene and
// camera hold; after the capture the segment tower runs with the still camera.
struct Row {
    bool assigns;
    int scene;
    int cameraMode;
};

constexpr Row at(double t) {
    if (t > captureTime) return {true, segmentTowerScene, stillCamera};
    if (t > objectFanStart) return {true, objectFanScene, wideSwayCamera};
    if (t > torusStackStart) return {true, torusStackScene, wideSwayCamera};
    return {false, 0, 0};
}

// The camera mode the show runs at time t: the timeline's, or before its first
// switch the configured one.
constexpr int cameraModeAt(double t, int configuredCamera) {
    return at(t).assigns ? at(t).cameraMode : configuredCamera;
}

// Where each scene's run starts in the show: the opening blob at 0, the others
// at the switch that brings them in (the tower right after the capture).
constexpr double sceneStart(int scene) {
    switch (scene) {
    case torusStackScene: return torusStackStart;
    case objectFanScene: return objectFanStart;
    case segmentTowerScene: return captureTime;
    default: return 0;
    }
}

}  // namespace timeline
