// music-times: when the show's music plays its kicks and cue hits, one line
// each: "kick SECONDS" in order, then "cue SECONDS PICTURE-SECONDS WHAT".
#include <cstdio>

#include "tools/music/MusicComposer.h"

int main() {
    const MusicTimes times = musicTimes();
    for (double kick : times.kicks) std::printf("kick %.4f\n", kick);
    for (const MusicCue& cue : times.cues)
        std::printf("cue %.4f %.4f %s\n", cue.sound, cue.picture, cue.what.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
