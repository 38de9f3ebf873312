// The video file through libavformat, libavcodec and libswscale.
#include "capture/VideoEncoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns a libav error code into its text.
std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The instruction sets x264 is told to use, or null to let it choose. With
// its AVX-512 routines the macroblock-tree rate control depends on what
// earlier allocations left on the heap, so the same pictures can give another
// bitstream in every process. Its AVX2 routines do not, and encode as fast, so
// where x264 would pick AVX-512 (it needs F, CD, BW, DQ and VL) it is held to
// AVX2, which every such processor has.
const char* x264InstructionSets() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
                        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                        __builtin_cpu_supports("avx512vl");
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("fma");
    // AVX-512 is only on when AVX2, BMI2 and FMA are also present. A processor missing any of
    // those gets null and x264's own choice.
    if (avx512 && avx2) return "AVX2,SSE2Fast";
#endif
    return nullptr;
}

// The container for a file name, chosen by its extension alone from the ones
// written; null for any other name.
const AVOutputFormat* formatFor(const std::string& path) {
    // Only a dot after the last slash starts an extension: "out.d/video" has none, and "clip.MP4"
    // is lowercased to "mp4".
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* container = extension == "mp4"   ? "mp4"
                            : extension == "mov" ? "mov"
                            : extension == "mkv" ? "matroska"
                                                 : nullptr;
    return container ? av_guess_format(container, nullptr, nullptr) : nullptr;
}

// The output file as libavformat sees it: each context reads or writes at its
// own position (pread, pwrite), so the writing one and the reading one the
// mp4 muxer opens for its second pass (moving the index to the front) keep
// their places in the one file.
struct FileCursor {
    // Shared with the OutputFile that owns it; no cursor closes it.
    int descriptor;
    // This context's own offset, moved by its reads, writes and seeks.
    int64_t position;
};

// Loops until every byte is written, retrying on EINTR. A write of zero bytes counts as EIO, so
// the loop cannot spin.
int writeAt(void* opaque, uint8_t* bytes, int size) {
    FileCursor* cursor = static_cast<FileCursor*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t count = pwrite(cursor->descriptor, bytes + done,
                                     static_cast<size_t>(size - done), cursor->position);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return AVERROR(count < 0 ? errno : EIO);
        done += static_cast<int>(count);
        cursor->position += count;
    }
    return done;
}

// One pread per call: a short read is returned as is, and 0 bytes means end of file.
int readAt(void* opaque, uint8_t* bytes, int size) {
    FileCursor* cursor = static_cast<FileCursor*>(opaque);
    for (;;) {
        const ssize_t count =
            pread(cursor->descriptor, bytes, static_cast<size_t>(size), cursor->position);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return AVERROR(errno);
        if (count == 0) return AVERROR_EOF;
        cursor->position += count;
        return static_cast<int>(count);
    }
}

// AVSEEK_SIZE reports the file's size without moving. AVSEEK_FORCE is ignored. SEEK_END with
// offset −8 on a 100-byte file moves to 92, and a negative result is refused.
int64_t seekTo(void* opaque, int64_t offset, int whence) {
    FileCursor* cursor = static_cast<FileCursor*>(opaque);
    struct stat info;
    if (whence & AVSEEK_SIZE)
        return fstat(cursor->descriptor, &info) == 0 ? info.st_size : AVERROR(errno);
    int64_t position = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: position += cursor->position; break;
    case SEEK_END:
        if (fstat(cursor->descriptor, &info) != 0) return AVERROR(errno);
        position += info.st_size;
        break;
    default: return AVERROR(EINVAL);
    }
    if (position < 0) return AVERROR(EINVAL);
    cursor->position = position;
    return position;
}

// Makes a buffered context with its own cursor at offset 0. A reading one gets only readAt, a
// writing one only writeAt, and both get seekTo. On failure the buffer and cursor are freed and
// null is returned.
AVIOContext* openCursor(int descriptor, bool writing) {
    constexpr int bufferSize = 256 * 1024;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    FileCursor* cursor = new FileCursor{descriptor, 0};
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, bufferSize, writing ? 1 : 0, cursor,
                                    writing ? nullptr : readAt, writing ? writeAt : nullptr, seekTo)
               : nullptr;
    if (!io) {
        av_free(buffer);
        delete cursor;
    }
    return io;
}

// Frees the cursor, the context's current buffer (libavformat may have replaced the one given) and
// the context, and leaves *io null; the descriptor stays open.
void closeCursor(AVIOContext** io) {
    if (!*io) return;
    delete static_cast<FileCursor*>((*io)->opaque);
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

// libavformat's way of opening another file: only the output may be opened
// again, and only for reading (the mp4 muxer's second pass), whatever name
// it asks for.
int reopenOutput(AVFormatContext* format, AVIOContext** io, const char*, int flags,
                 AVDictionary**) {
    if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
    // open sets format->opaque to the encoder's OutputFile.
    const OutputFile* output = static_cast<const OutputFile*>(format->opaque);
    *io = openCursor(output->descriptor(), false);
    return *io ? 0 : AVERROR(ENOMEM);
}

// Frees what reopenOutput made; the descriptor stays with the OutputFile.
int closeReopened(AVFormatContext*, AVIOContext* io) {
    closeCursor(&io);
    return 0;
}

}  // namespace

// An encoder dropped before finish leaves no file behind.
VideoEncoder::~VideoEncoder() { abandon(); }

bool VideoEncoder::knowsFormat(const std::string& path) { return formatFor(path) != nullptr; }

// Only the first failure is kept, so later messages from cleanup do not hide the cause.
bool VideoEncoder::fail(const std::string& what) {
    if (message.empty()) message = what;
    return false;
}

bool VideoEncoder::fail(const std::string& what, int code) {
    return fail(what + ": " + describe(code));
}

// Steps run in this order: container, encoders, output file, custom I/O, header. Before the file
// is created a failure only closes the contexts; after it, abandon also discards the file.
bool VideoEncoder::open(const std::string& path, const Settings& wanted) {
    // Any file still open from an earlier run is discarded first.
    abandon();
    // The libraries' own statistics and notes stay out of the progress line;
    // failures are reported through error().
    av_log_set_level(AV_LOG_ERROR);
    message.clear();
    settings = wanted;
    videoFrames = 0;
    soundSamples = 0;
    pendingSound.clear();

    const AVOutputFormat* container = formatFor(path);
    if (!container)
        return fail("cannot write \"" + path + "\": only " + acceptedNames + " files are written");
    int code = avformat_alloc_output_context2(&format, container, nullptr, nullptr);
    if (code < 0 || !format) return fail("cannot set up the container", code);

    // A sample rate of 0 or less makes a silent video with no sound stream.
    if (!openVideo() || (settings.sampleRate > 0 && !openSound())) {
        close();
        return false;
    }

    if (!output.create(path)) {
        fail("cannot write \"" + path + "\": " + output.error());
        close();
        return false;
    }
    writer = openCursor(output.descriptor(), true);
    if (!writer) {
        fail("out of memory");
        abandon();
        return false;
    }
    format->pb = writer;
    // Marks pb as the caller's, so libavformat does not close it; close() nulls it and frees it
    // through closeCursor.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = &output;
    // Sends the faststart second pass, which reopens the file by name, back to the same descriptor
    // through a reading cursor.
    format->io_open = reopenOutput;
    format->io_close2 = closeReopened;

    AVDictionary* options = nullptr;
    // The index goes to the front in a second pass, so players can start
    // before the whole file has arrived.
    if (std::strcmp(container->name, "mp4") == 0 || std::strcmp(container->name, "mov") == 0)
        av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer takes the options it knows from the dictionary; any left over are freed just
    // after.
    code = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (code < 0) {
        fail("cannot start the file", code);
        abandon();
        return false;
    }
    // From here on addFrame, addSound and finish are allowed.
    headerWritten = true;
    packet = av_packet_alloc();
    return packet != nullptr || fail("out of memory");
}

bool VideoEncoder::openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail("the FFmpeg libraries have no H.264 encoder (libx264)");
    videoStream = avformat_new_stream(format, nullptr);
    video = avcodec_alloc_context3(codec);
    if (!videoStream || !video) return fail("out of memory");

    video->width = settings.width;
    video->height = settings.height;
    // A time base of 1 / fps makes a frame's pts its frame number: frame n shows at n / fps.
    video->time_base = AVRational{1, settings.fps};
    video->framerate = AVRational{settings.fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // A keyframe at least every two seconds: 120 frames at 60 fps.
    video->gop_size = settings.fps * 2;
    // Limited-range BT.709, converted so below and tagged so players agree.
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    // Containers that want codec headers in the stream description get them there instead of in
    // the bitstream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "fast", 0);
    av_opt_set_int(video->priv_data, "crf", settings.crf, 0);
    if (const char* sets = x264InstructionSets()) {
        const std::string parameters = std::string("asm=") + sets;
        av_opt_set(video->priv_data, "x264-params", parameters.c_str(), 0);
    }

    int code = avcodec_open2(video, codec, nullptr);
    if (code < 0) return fail("cannot start the H.264 encoder", code);
    code = avcodec_parameters_from_context(videoStream->codecpar, video);
    if (code < 0) return fail("cannot describe the video stream", code);
    // The muxer may change the stream's time base when the header is written, so send rescales
    // every packet.
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    picture = av_frame_alloc();
    if (!picture) return fail("out of memory");
    picture->format = video->pix_fmt;
    picture->width = settings.width;
    picture->height = settings.height;
    picture->color_range = video->color_range;
    picture->colorspace = video->colorspace;
    picture->color_primaries = video->color_primaries;
    picture->color_trc = video->color_trc;
    code = av_frame_get_buffer(picture, 0);
    if (code < 0) return fail("cannot allocate a picture", code);

    // A little-endian 0xAARRGGBB word lies in memory as B, G, R, A, hence BGRA. Both sizes match,
    // so only the colour format changes.
    scaler =
        sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width,
                       settings.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) return fail("cannot set up the colour conversion");
    // Full-range RGB in, limited-range BT.709 out.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // Input range 1 (full), output range 0 (limited). 1 << 16 is 1.0 in 16.16 fixed point, so
    // brightness, contrast and saturation stay neutral.
    sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool VideoEncoder::openSound() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("the FFmpeg libraries have no AAC encoder");
    soundStream = avformat_new_stream(format, nullptr);
    sound = avcodec_alloc_context3(codec);
    if (!soundStream || !sound) return fail("out of memory");

    // Planar float stereo: one plane a channel, which encodeSoundBlock fills.
    sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = settings.sampleRate;
    sound->bit_rate = settings.audioBitRate;
    sound->time_base = AVRational{1, settings.sampleRate};
    av_channel_layout_default(&sound->ch_layout, 2);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int code = avcodec_open2(sound, codec, nullptr);
    if (code < 0) return fail("cannot start the AAC encoder", code);
    code = avcodec_parameters_from_context(soundStream->codecpar, sound);
    if (code < 0) return fail("cannot describe the sound stream", code);
    soundStream->time_base = sound->time_base;

    soundFrame = av_frame_alloc();
    if (!soundFrame) return fail("out of memory");
    soundFrame->format = sound->sample_fmt;
    soundFrame->sample_rate = sound->sample_rate;
    // One block is the encoder's frame size; encodeSoundBlock lowers it only for the last, short
    // block.
    soundFrame->nb_samples = sound->frame_size;
    code = av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout);
    if (code >= 0) code = av_frame_get_buffer(soundFrame, 0);
    if (code < 0) return fail("cannot allocate a sound block", code);
    return true;
}

// A null frame flushes the encoder. The loop drains every packet ready: EAGAIN means more input is
// needed, and EOF means a flush is complete.
bool VideoEncoder::send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) return fail("the encoder refused a frame", code);
    for (;;) {
        code = avcodec_receive_packet(codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return fail("the encoder failed", code);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The packet's data is handed over and the packet reset, so the one packet serves every
        // call.
        code = av_interleaved_write_frame(format, packet);
        if (code < 0) return fail("cannot write \"" + output.destination() + "\"", code);
    }
}

bool VideoEncoder::addFrame(const uint32_t* pixels) {
    if (!headerWritten) return fail("the file is not open");
    // Copies the buffers if the encoder still holds a reference to the previous picture.
    int code = av_frame_make_writable(picture);
    if (code < 0) return fail("cannot reuse the picture", code);
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    // Rows are tightly packed, top row first: width × 4 bytes each.
    const int stride[1] = {settings.width * 4};
    sws_scale(scaler, source, stride, 0, settings.height, picture->data, picture->linesize);
    picture->pts = videoFrames++;
    return send(video, videoStream, picture);
}

bool VideoEncoder::encodeSoundBlock(int frames) {
    int code = av_frame_make_writable(soundFrame);
    if (code < 0) return fail("cannot reuse the sound block", code);
    soundFrame->nb_samples = frames;
    float* left = reinterpret_cast<float*>(soundFrame->data[0]);
    float* right = reinterpret_cast<float*>(soundFrame->data[1]);
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(pendingSound[2 * static_cast<size_t>(i)]) / 32768.0f;
        right[i] = static_cast<float>(pendingSound[2 * static_cast<size_t>(i) + 1]) / 32768.0f;
    }
    pendingSound.erase(pendingSound.begin(),
                       pendingSound.begin() + 2 * static_cast<std::ptrdiff_t>(frames));
    soundFrame->pts = soundSamples;
    soundSamples += frames;
    return send(sound, soundStream, soundFrame);
}

// `frames` counts left/right pairs. Pairs wait until a whole block is buffered: with a frame size
// of 1024, adding 1600 pairs encodes one block and keeps 576.
bool VideoEncoder::addSound(const int16_t* samples, int frames) {
    if (!headerWritten) return fail("the file is not open");
    // Without a sound stream, sound is accepted and dropped.
    if (!sound || frames <= 0) return true;
    pendingSound.insert(pendingSound.end(), samples, samples + 2 * static_cast<size_t>(frames));
    while (pendingSound.size() / 2 >= static_cast<size_t>(sound->frame_size))
        if (!encodeSoundBlock(sound->frame_size)) return false;
    return true;
}

// Encodes the last partial sound block, flushes both encoders and writes the trailer (where the
// faststart pass rereads the file). It then flushes the buffer and commits; any failure discards
// the file.
bool VideoEncoder::finish() {
    if (!headerWritten) return fail("the file is not open");
    const std::string path = output.destination();
    bool ok = true;
    if (sound && !pendingSound.empty())
        ok = encodeSoundBlock(static_cast<int>(pendingSound.size() / 2));
    ok = ok && send(video, videoStream, nullptr);
    if (ok && sound) ok = send(sound, soundStream, nullptr);
    if (ok) {
        const int code = av_write_trailer(format);
        if (code < 0) ok = fail("cannot finish \"" + path + "\"", code);
    }
    // Cleared whatever the outcome, so a second finish reports the file as not open.
    headerWritten = false;
    if (ok) {
        avio_flush(writer);
        // writeAt's failures surface as the context's error only after this flush.
        if (writer->error < 0) ok = fail("cannot write \"" + path + "\"", writer->error);
    }
    if (ok && !output.commit()) ok = fail("cannot write \"" + path + "\": " + output.error());
    if (!ok) output.discard();
    close();
    return ok;
}

void VideoEncoder::abandon() {
    headerWritten = false;
    close();
    output.discard();
}

void VideoEncoder::close() {
    // pb is nulled so only closeCursor frees the writer.
    if (format) format->pb = nullptr;
    avformat_free_context(format);
    format = nullptr;
    closeCursor(&writer);
    videoStream = nullptr;
    soundStream = nullptr;
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    av_frame_free(&picture);
    av_frame_free(&soundFrame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    scaler = nullptr;
    pendingSound.clear();
}
