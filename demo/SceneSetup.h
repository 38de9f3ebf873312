// The frame the show builds around a scene: the camera animation of each
// camera mode, the mono camera, and the state each scene is drawn with. The
// show and the still renderer both draw through these, so a still is framed
// as the show frames it.
#pragma once

class Effect;
class Engine;

// Moves the camera as camera mode `mode` does at time t with beat b: the eye,
// the target it looks at, the up vector and the stereo field of view in
// degrees. Any other mode changes nothing and answers false.
bool animateShowCamera(int mode, float t, float b, float eye[3], float target[3], float up[3],
                       float& fov);

// Loads the mono camera: a fixed 45-degree perspective at the given aspect,
// looking from eye at target, with full colour writing.
void loadMonoCamera(Engine& engine, const float eye[3], const float target[3], const float up[3],
                    float aspect);

// Draws a scene's effect with the state that scene needs. The beat moves the
// torus stack towards the viewer; other scenes ignore it. Unknown scenes, or
// no effect, draw nothing.
void drawSceneEffect(Engine& engine, int scene, Effect* effect, float beat);
