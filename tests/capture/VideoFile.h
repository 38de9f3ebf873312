// A video file read back through libavformat and libavcodec, for checking
// what the capture wrote: the streams' descriptions, every decoded picture's
// luma plane and the sound as one mono track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoFile {
    std::string error;  // empty when the file was read whole
    std::string container;
    std::string videoCodec;
    std::string audioCodec;  // empty without a sound stream
    std::string pixelFormat;
    std::string colourRange;
    std::string colourSpace;
    int width = 0;
    int height = 0;
    int level = 0;  // the H.264 level the stream is tagged with, times ten
    double frameRate = 0;
    double duration = 0;  // of the container, seconds
    int sampleRate = 0;
    int channels = 0;
    int64_t audioBitRate = 0;
    double videoStreamDuration = 0;  // as the container gives each stream's length
    double audioStreamDuration = 0;
    int frames = 0;                          // decoded pictures
    std::vector<std::vector<uint8_t>> luma;  // one plane a frame, rows packed (when kept)
    std::vector<double> change;              // mean luma difference from the frame before
    uint64_t digest = 0;                     // of every decoded luma plane, in order
    std::vector<uint64_t> frameDigests;      // of each frame's luma plane
    std::vector<float> sound;                // mono, both channels averaged
    bool indexAtFront = false;               // "moov" before "mdat"
};

// Decodes the whole file; `keepLuma` false keeps only the per-frame change
// and the digest, for long files.
VideoFile readVideoFile(const std::string& path, bool keepLuma = true);
