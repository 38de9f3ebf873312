// Writes frames and stereo sound into one video file through Debian's FFmpeg
// libraries: H.264 (libx264, yuv420p, constant quality) and AAC, with the
// index at the front so the file streams. The file is written under a
// temporary name beside the output and renamed over it only by finish, so an
// existing output is replaced only by a complete video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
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

    // The temporary file written before the rename.
    static std::string temporaryPath(const std::string& path);
    // Whether the container for this name is known (.mp4, .mov, .mkv ...).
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

private:
    bool fail(const std::string& what);
    bool fail(const std::string& what, int code);
    bool openVideo();
    bool openSound();
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool encodeSoundBlock(int frames);
    void close();

    Settings settings;
    std::string finalPath;
    std::string tempPath;
    std::string message;
    AVFormatContext* format = nullptr;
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
    bool fileOpen = false;
};
