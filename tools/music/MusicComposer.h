// The show's music, written by our own synthesiser: an intro pad, a drum and
// bass groove, a lead and a closing theme, timed to the demo's scene changes.
// The result depends only on the sample rate: no clock, no global random state.
#pragma once

#include <cstdint>
#include <vector>

// Renders the whole piece (about 100.5 seconds) as interleaved 16-bit stereo
// at sampleRate frames per second. Two calls give identical samples.
std::vector<int16_t> composeMusic(int sampleRate);
