// The numbers of the show's look that can be tuned while it plays, as the
// frame uses them. Each default is the number the show has always drawn
// with, and a default changes no pixel. LookValues gives them their names,
// units and ranges.
#pragma once

struct Look {
    float sway = 1;             // the camera sways' amplitude, times the show's own
    float cameraBeat = 1;       // the beat's pull on the swaying camera, times the show's own
    float torusDistance = 201;  // how far away the torus stack stands, in scene units
    float zoomBeat = 80;        // how far the beat pushes the torus stack closer, in scene units
    float fov = 45;             // the mono camera's vertical field of view, in degrees
    float fog = 0;              // exponential fog density over the fan and the tower; 0 for none
    float flicker = 1;          // the film flicker's strength, 0 to 1 (its frames' alpha)
    float flashes = 1;          // the image flashes' strength, 0 to 1
};
