// Writes frames and stereo sound into one video file through Debian's FFmpeg
// libraries: H.264 (libx264, yuv420p, constant quality) and AAC, with the
// index at the front so the file streams. The file is written under a
// temporary name beside the output (an OutputFile) and renamed over it only by
// finish, so an existing output is replaced only by a complete video. The
// libraries never see a name: they write through the file the encoder opened,
// so an output is a plain file whatever its name holds ("http:", "pipe:").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/OutputFile.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class VideoEncoder {
public:
    struct Settings {
        int width = 1920;
        int height = 1080;
        int fps = 60;
        int crf = 18;
        int sampleRate = 44100;  // 0: no sound track
        int audioBitRate = 256000;
    };

    VideoEncoder() = default;
    ~VideoEncoder();  // an unfinished file is removed
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The containers written, by the name's extension (any case).
    static constexpr const char* acceptedNames = ".mp4, .mov or .mkv";
    // Whether the name ends in one of them.
    static bool knowsFormat(const std::string& path);

    // Starts the file. False, with one line in error(), when the container,
    // the codecs or the file cannot be set up.
    bool open(const std::string& path, const Settings& settings);
    // One picture: packed 0xAARRGGBB words, top row first, the open size.
    bool addFrame(const uint32_t* pixels);
    // Interleaved 16-bit stereo at the open sample rate, following on from the
    // last call.
    bool addSound(const int16_t* samples, int frames);
    // Flushes the encoders, writes the index and renames the file into place.
    bool finish();
    // Stops and removes the temporary file.
    void abandon();

    const std::string& error() const { return message; }
    int64_t framesWritten() const { return videoFrames; }
    // The file being written before finish; empty when none is open.
    const std::string& temporaryPath() const { return output.temporaryPath(); }
    // The file after finish: whether another run's output was replaced, or
    // another run is still writing the same name (OutputFile).
    const OutputFile& file() const { return output; }

private:
    bool fail(const std::string& what);
    bool fail(const std::string& what, int code);
    bool openVideo();
    bool openSound();
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool encodeSoundBlock(int frames);
    void close();

    Settings settings;
    OutputFile output;
    std::string message;
    AVFormatContext* format = nullptr;
    AVIOContext* writer = nullptr;  // over output's file
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<int16_t> pendingSound;  // interleaved, less than one AAC frame
    int64_t videoFrames = 0;
    int64_t soundSamples = 0;
    bool headerWritten = false;
};
