/*
 * Decodes a media file with libavformat and libavcodec into a VideoFile: the first video and first
 * sound stream's descriptions, each picture's plane-0 bytes with their FNV-1a digests and mean
 * change from the frame before, and the sound averaged to mono. readVideoFile opens one Decoder
 * per chosen stream, sends each packet to its decoder and drains the frames through take, then
 * flushes both decoders. Reading carries the previous plane between calls to take. moovBeforeMdat
 * reopens the file on its own to report the box order.
 */
#include "tests/capture/VideoFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

// The order of the top-level boxes of an MP4 file.
bool moovBeforeMdat(const std::string& path) {
    // Each top-level box starts with a 4-byte big-endian size and a 4-byte type; the scan stops at
    // whichever of "moov" or "mdat" comes first, and returns false if the file ends before either.
    std::ifstream in(path, std::ios::binary);
    uint8_t header[8];
    while (in.read(reinterpret_cast<char*>(header), 8)) {
        uint64_t size = (uint64_t(header[0]) << 24) | (uint64_t(header[1]) << 16) |
                        (uint64_t(header[2]) << 8) | header[3];
        const std::string type(reinterpret_cast<char*>(header) + 4, 4);
        if (type == "moov") return true;
        if (type == "mdat") return false;
        // A size of 1 means a 64-bit size follows the header, so 16 bytes are already read: a
        // large size of 0x20 gives a skip of 16.
        uint64_t skip = size - 8;
        if (size == 1) {
            uint8_t large[8];
            if (!in.read(reinterpret_cast<char*>(large), 8)) return false;
            size = 0;
            for (uint8_t byte : large) size = (size << 8) | byte;
            skip = size - 16;
        }
        // Sizes below 8, including 0, end the scan before skip, an unsigned difference, can wrap
        // into a huge seek.
        if (size < 8) return false;
        // A seek past the end makes the next read fail, which ends the loop.
        in.seekg(static_cast<std::streamoff>(skip), std::ios::cur);
    }
    return false;
}

// Owns the codec context; the destructor frees it however far open got, and a null context is
// allowed.
struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    // Returns false if no decoder exists for the codec id, or if allocation, parameter copy or
    // opening fails.
    bool open(const AVStream* stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        return context && avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
               avcodec_open2(context, codec, nullptr) >= 0;
    }
};

// Holds the state take needs across frames: whether planes are stored, and the last plane for
// measuring change.
struct Reading {
    bool keepLuma;
    std::vector<uint8_t> previous;
};

void take(VideoFile& file, Reading& reading, const AVFrame* frame, bool isVideo) {
    if (isVideo) {
        // Rows are copied without the linesize padding, so the plane is exactly width × height
        // bytes.
        std::vector<uint8_t> plane(static_cast<size_t>(frame->width) * frame->height);
        for (int y = 0; y < frame->height; ++y)
            std::copy_n(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                        frame->width, plane.begin() + static_cast<ptrdiff_t>(y) * frame->width);
        double difference = 0;
        // The first frame, or one whose size differs from the last, reports a change of 0;
        // otherwise it is the mean absolute difference, e.g. differences 2, 0, 2, 0 over four
        // bytes give 1.0.
        if (reading.previous.size() == plane.size()) {
            for (size_t i = 0; i < plane.size(); ++i)
                difference += std::abs(int(plane[i]) - int(reading.previous[i]));
            difference /= static_cast<double>(plane.size());
        }
        file.change.push_back(difference);
        // FNV-1a over the planes, and over each plane alone.
        uint64_t own = 14695981039346656037ull;
        for (uint8_t byte : plane) {
            file.digest = (file.digest ^ byte) * 1099511628211ull;
            own = (own ^ byte) * 1099511628211ull;
        }
        file.frameDigests.push_back(own);
        ++file.frames;
        if (reading.keepLuma) file.luma.push_back(plane);
        reading.previous = std::move(plane);
        return;
    }
    // Only float planar and float interleaved sound is summed; any other format adds 0 to each
    // sample.
    const int channels = frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            if (frame->format == AV_SAMPLE_FMT_FLTP)
                sum += reinterpret_cast<const float*>(frame->data[c])[i];
            else if (frame->format == AV_SAMPLE_FMT_FLT)
                sum += reinterpret_cast<const float*>(frame->data[0])[i * channels + c];
        }
        file.sound.push_back(sum / static_cast<float>(channels));
    }
}

void drain(VideoFile& file, Reading& reading, Decoder& decoder, AVFrame* frame, bool isVideo) {
    // Receives until the decoder needs more input, is drained, or fails; the frame is unreferenced
    // before it is reused.
    while (avcodec_receive_frame(decoder.context, frame) >= 0) {
        take(file, reading, frame, isVideo);
        av_frame_unref(frame);
    }
}

}  // namespace

VideoFile readVideoFile(const std::string& path, bool keepLuma) {
    VideoFile file;
    // Seeded with the FNV-1a offset basis so take can fold every plane into it.
    file.digest = 14695981039346656037ull;
    Reading reading{keepLuma, {}};
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        file.error = "cannot open " + path;
        return file;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        file.error = "cannot read the streams of " + path;
        avformat_close_input(&format);
        return file;
    }
    file.container = format->iformat->name;
    file.duration = format->duration > 0 ? format->duration / double(AV_TIME_BASE) : 0;
    file.indexAtFront = moovBeforeMdat(path);

    int videoIndex = -1;
    int audioIndex = -1;
    Decoder video;
    Decoder audio;
    // Later streams of a type already found are ignored; a decoder that fails to open sets the
    // error, which stops the packet loop.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
            videoIndex = static_cast<int>(i);
            file.videoCodec = avcodec_get_name(p->codec_id);
            const char* pixel = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
            file.pixelFormat = pixel ? pixel : "";
            file.colourRange = av_color_range_name(p->color_range);
            file.colourSpace = av_color_space_name(p->color_space);
            file.width = p->width;
            file.height = p->height;
            file.level = p->level;
            file.frameRate = av_q2d(stream->avg_frame_rate);
            if (stream->duration > 0)
                file.videoStreamDuration = stream->duration * av_q2d(stream->time_base);
            if (!video.open(stream)) file.error = "cannot decode the video";
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) {
            audioIndex = static_cast<int>(i);
            file.audioCodec = avcodec_get_name(p->codec_id);
            file.sampleRate = p->sample_rate;
            file.channels = p->ch_layout.nb_channels;
            file.audioBitRate = p->bit_rate;
            if (stream->duration > 0)
                file.audioStreamDuration = stream->duration * av_q2d(stream->time_base);
            if (!audio.open(stream)) file.error = "cannot decode the sound";
        }
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (file.error.empty() && av_read_frame(format, packet) >= 0) {
        const bool isVideo = packet->stream_index == videoIndex;
        const bool isAudio = packet->stream_index == audioIndex;
        if (isVideo || isAudio) {
            Decoder& decoder = isVideo ? video : audio;
            // A rejected packet records the error, but the frames already decoded are still
            // drained.
            if (avcodec_send_packet(decoder.context, packet) < 0)
                file.error = "a packet does not decode";
            drain(file, reading, decoder, frame, isVideo);
        }
        av_packet_unref(packet);
    }
    // A null packet puts the decoder into draining mode, releasing buffered frames; a stream that
    // was never found has no context and is skipped.
    for (Decoder* decoder : {&video, &audio}) {
        if (!decoder->context) continue;
        avcodec_send_packet(decoder->context, nullptr);
        drain(file, reading, *decoder, frame, decoder == &video);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return file;
}
