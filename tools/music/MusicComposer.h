// The show's music, written by our own synthesiser: an intro pad, a drum and
// bass groove, a lead and a closing theme, timed to the demo's scene changes.
// The result depends only on the sample rate: no clock, no global random state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Renders the whole piece (about 100.5 seconds) as interleaved 16-bit stereo
// at sampleRate frames per second. Two calls give identical samples.
std::vector<int16_t> composeMusic(int sampleRate);

// A hit in the music that answers a moment of the picture.
struct MusicCue {
    std::string what;
    double picture;  // seconds of demo time the picture changes at
    double sound;    // seconds the hit starts at
};

// When the piece's kicks and cue hits sound, in seconds, as composeMusic
// places them: what the show's beat and the picture are meant to meet.
struct MusicTimes {
    std::vector<double> kicks;  // in order
    std::vector<MusicCue> cues;
};
MusicTimes musicTimes();

// The rows a sync track counts a minute over the piece: its tempo, measured
// as the most common distance between consecutive kicks (the median, so the
// grooves' tempo rather than the sections that are shorter or slower), times
// the 8 rows of a beat a track keys on.
double musicRowsPerMinute();
