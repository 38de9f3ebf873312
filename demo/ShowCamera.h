// The show's one camera: where it looks from and to, animated by camera mode
// and the beat, and loaded either as the mono camera or as one of the two
// stereo eyes with its colour mask.
#pragma once

#include "demo/Look.h"

class Engine;

class ShowCamera {
public:
    // Moves the camera as camera mode `mode` does at time t with beat b: the
    // eye, the target, the up vector, the stereo field of view and the eye
    // separation. Any other mode changes nothing and answers false.
    bool animate(int mode, float t, float b);

    // The look's sway and beat gains and field of view, for the frames after.
    void setLook(const Look& look);

    // A perspective of the look's field of view (45 degrees by default) at
    // the given aspect, looking from eye at target, with full colour writing.
    void loadMono(Engine& engine, float aspect) const;
    // Stereo pass 0 (the right eye) or 1 (the left eye): an off-centre frustum
    // at the given aspect, the eye shifted sideways by half the separation,
    // the stored target taken as a direction from it, and that eye's colour mask.
    void loadStereoPass(Engine& engine, int pass, double aspect) const;

    float eye[3] = {0, 0, 0};
    float target[3] = {0, 0, 400};
    float up[3] = {0, 1, 0};
    float fov = 50;  // degrees, for the stereo frustum; the mono camera keeps 45
    bool stereo = false;
    float focalLength = 40;
    float eyeSeparation = 2;  // focalLength x 0.05
    int leftColour = 6;       // eye colour codes (see colourCode)
    int rightColour = 6;
    // From the look: the sways' amplitude and the beat's pull, as multiples
    // of the show's own, and the mono camera's field of view.
    float swayGain = 1;
    float beatGain = 1;
    float monoFov = 45;
};
