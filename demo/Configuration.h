// The settings "demo.xml" gives the show: the window, optional two-colour
// stereo, and where the show starts. Everything else is fixed in the program.
#pragma once

#include <cstdint>
#include <string>

class XmlDocument;

class Configuration {
public:
    // Accepted ranges. A window side above what GL drivers can show (16384 on
    // Mesa) draws nothing; a start beyond an hour either way loses the float
    // clock's precision (a frame's time stops adding up); a focal length
    // beyond 1000 separates the eyes by 50 units, past every scene.
    static constexpr int maxWindowSide = 16384;
    static constexpr float maxStartSeconds = 3600;
    static constexpr float maxFocalLength = 1000;
    // The scenes (torus stack, segment tower, object fan, blob) and cameras
    // (still, wide sway, gentle sway) the show starts with.
    static constexpr int maxScene = 3;
    static constexpr int maxCameraMode = 2;
    // A row rate for sync tracks, in rows a minute.
    static constexpr double minRowsPerMinute = 1;
    static constexpr double maxRowsPerMinute = 60000;
    // The largest "demo.xml" read; a larger one is refused before it is read.
    static constexpr uint64_t maxFileBytes = uint64_t(1) << 20;

    // Takes the settings from a parsed document. False, with one line on
    // standard error naming the file and what is wrong, when a required
    // element or attribute is missing or a value is unusable.
    bool read(XmlDocument* document, const std::string& fileName);

    int width = 0;  // window size in pixels
    int height = 0;
    bool fullscreen = false;
    bool vsync = false;
    bool stereo = false;
    float focalLength = 40;
    int leftColour = 6;  // eye colour codes (see colourCode)
    int rightColour = 6;
    float start = 0;  // demo time at which the show begins
    int scene = 0;    // scene and camera until the timeline's first switch
    int cameraMode = 0;
    // The music's rate in rows a minute (beats per minute x rows per beat),
    // which sync tracks count in when their file gives none; 0 when not given.
    double rowsPerMinute = 0;

private:
    bool fail(const std::string& what) const;

    std::string name;
};

// The colour code of an eye colour name; 7 (no colour) for unknown names.
int colourCode(const std::string& name);
