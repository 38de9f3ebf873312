// dozivi-capture: the show, stepped frame by frame, into a video file with its
// music, or into PNG stills and contact sheets for review. The show's data is
// found as the show finds it (--data, the working directory, the installed
// data, the build tree); output paths are the working directory's.

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureDemo.h"
#include "capture/CaptureOptions.h"
#include "capture/CaptureProgress.h"
#include "capture/ReviewSheet.h"
#include "capture/VideoEncoder.h"
#include "clock/FrameTime.h"
#include "clock/ShowClock.h"
#include "demo/Timeline.h"
#include "picture/PngWriter.h"
#include "resources/DataFolder.h"
#include "resources/OutputFile.h"
#include "resources/StopSignals.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

int refuse(const std::string& what) {
    std::fprintf(stderr, "dozivi-capture: %s\n", what.c_str());
    return 1;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether a file can be made in `folder`: a temporary one, made the way every
// still is and removed again.
bool canWriteInto(const std::string& folder, std::string& reason) {
    OutputFile probe;
    if (!probe.create(folder + "/probe")) {
        reason = probe.error();
        return false;
    }
    return true;
}

std::string sizeText(long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

long long fileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C, kill and a closed terminal stop the run at the next frame, or
    // during loading, so the temporary file is removed; within half a second
    // whatever the program is doing.
    StopSignals::install("dozivi-capture", 1);
    CaptureOptions options;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "dozivi-capture: %s (--help for usage)\n", error.c_str());
        return 1;
    }
    if (options.help) {
        std::fputs(captureUsage, stdout);
        return 0;
    }

    DataFolder data;
    if (!DataFolder::find(options.dataFolder, data, error)) return refuse(error);
    // Reads "demo.xml" and refuses what the show refuses, with its messages.
    CaptureDemo demo(data);
    if (!demo.isConfigured()) return 1;
    const double start = options.from >= 0 ? options.from : demo.configuredStart();
    const int frames = options.frameCount(start);
    if (start < 0 || start > timeline::showEnd)
        return refuse("the configured start lies outside the show (" + showSpan() + ")");
    if (frames < 1) return refuse("the range is empty (the start must be before --to)");
    demo.startAt(start);

    // A closed pipe on standard error stops the run at the next frame as the
    // stop signals do (its writes then fail instead).
    std::signal(SIGPIPE, requestStop);
    // Past a file size limit (ulimit -f) a write fails like one on a full
    // disk, and is handled the same way.
    std::signal(SIGXFSZ, SIG_IGN);
    CaptureProgress progress(frames, stderr);
    CaptureDemo::AudioOut audio;
    CaptureDemo::FrameWanted wanted;
    CaptureDemo::FrameOut out;

    VideoEncoder encoder;
    std::unique_ptr<ReviewSheet> sheet;
    int stillCount = 0;
    if (options.stills) {
        const std::string& folder = options.output;
        if (!isFolder(folder) && mkdir(folder.c_str(), 0777) != 0)
            return refuse("cannot make the folder \"" + folder + "\": " + std::strerror(errno));
        if (!canWriteInto(folder, error))
            return refuse("cannot write into \"" + folder + "\": " + error);
        sheet = std::make_unique<ReviewSheet>(folder, options.width, options.height);
        const double every = options.every;
        const int fps = options.fps;
        const long long first = options.firstFrame(start);
        wanted = [every, fps, first](int index) {
            // The show's frames nearest to each multiple of the interval, the
            // same frames whatever the range starts at.
            const long long frame = first + index;
            const double nth = std::round(static_cast<double>(frame) / fps / every);
            return frametime::nearest(nth * every, fps) == frame;
        };
        out = [&](int index, double time, const std::vector<uint32_t>& pixels) {
            progress.update(index, time);
            char name[64];
            std::snprintf(name, sizeof name, "/still-%06.2f.png", time);
            const std::vector<uint8_t> png = encodeRgbPng(pixels, options.width, options.height);
            char label[64];
            std::snprintf(label, sizeof label, "%.2f s  %s", time, demo.sceneName());
            std::string reason = "cannot encode the picture";
            if (png.empty() || !OutputFile::writeWhole(folder + name, png, reason)) {
                std::fprintf(stderr, "dozivi-capture: cannot write \"%s%s\": %s\n", folder.c_str(),
                             name, reason.c_str());
                return false;
            }
            ++stillCount;
            return sheet->add(pixels, label);
        };
    } else {
        const std::string& path = options.output;
        if (isFolder(path)) return refuse("\"" + path + "\" is a folder, not a video file");
        if (!VideoEncoder::knowsFormat(path))
            return refuse("\"" + path + "\" is not a kind of video this writes (use " +
                          VideoEncoder::acceptedNames + ")");
        VideoEncoder::Settings settings;
        settings.width = options.width;
        settings.height = options.height;
        settings.fps = options.fps;
        settings.crf = options.crf;
        settings.sampleRate = ShowClock::mixRate;
        if (!encoder.open(path, settings)) return refuse(encoder.error());
        audio = [&](const int16_t* samples, int count) {
            // A failure is kept in encoder.error(); the next frame stops the run.
            if (encoder.error().empty()) encoder.addSound(samples, count);
        };
        out = [&](int index, double time, const std::vector<uint32_t>& pixels) {
            progress.update(index, time);
            return encoder.error().empty() && encoder.addFrame(pixels.data());
        };
    }

    demo.capture(options.fps, frames, wanted, out, audio, &stopRequested);
    demo.run(options.width, options.height, false, "dozivi-capture", false, true);
    StopSignals::finish();
    progress.end();

    // The engine has said why it could not start.
    if (demo.failed()) return 1;
    if (!encoder.error().empty()) return refuse(encoder.error() + "; no video written");
    if (!demo.completed()) {
        encoder.abandon();
        // Stills already written are whole files, and stay.
        if (demo.stoppedBySignal() && stillCount > 0)
            return refuse("interrupted; the " + std::to_string(stillCount) +
                          " stills written so far stay in \"" + options.output + "\"");
        if (demo.stoppedBySignal()) return refuse("interrupted; nothing written");
        // The still that could not be written has been named.
        if (demo.frameFailed()) return 1;
        return refuse("the show stopped at frame " + std::to_string(demo.framesDone()) + " of " +
                      std::to_string(frames) + "; nothing written");
    }

    char took[32];
    const int seconds = static_cast<int>(progress.elapsedSeconds() + 0.5);
    std::snprintf(took, sizeof took, "%d:%02d", seconds / 60, seconds % 60);
    if (options.stills) {
        // The sheet that could not be written has been named.
        if (!sheet->finish()) return 1;
        std::fprintf(stderr, "dozivi-capture: wrote %d stills and %d sheets into \"%s\" in %s\n",
                     stillCount, sheet->sheetsWritten(), options.output.c_str(), took);
        return 0;
    }
    if (!encoder.finish()) return refuse(encoder.error() + "; no video written");
    // Two runs writing one name: the last to finish wins, and each says so.
    std::string others;
    if (encoder.file().anotherStillWriting())
        others = "; another capture writing the same name will replace it when it finishes";
    else if (encoder.file().replacedAnotherWrite())
        others = "; it replaced the one another capture finished meanwhile";
    std::fprintf(stderr,
                 "dozivi-capture: wrote \"%s\": %d frames, %.3f s at %d fps, %dx%d, %s, in %s%s\n",
                 options.output.c_str(), frames, static_cast<double>(frames) / options.fps,
                 options.fps, options.width, options.height,
                 sizeText(fileSize(options.output)).c_str(), took, others.c_str());
    return 0;
}
