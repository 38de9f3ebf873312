// beat-trace [FILE] [--fps N] [--from S] [--to S] [--data DIR]: the show's beat
// for a piece of music (by default the show's own, from its data folder), one
// line per frame: the frame's time on the music's clock, the sum of
// the 64 sampled bands, the energy and the beat. The trace always starts at
// 0 s, as the show's music does; --from and --to only choose which frames are
// printed (by default up to the show's end at 99.5 s), and a range holding no
// frame is refused.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Timeline.h"
#include "resources/DataFolder.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "sound/SoundSystem.h"
#include "tools/trace/BeatTrace.h"

namespace {

const char* const usage = "usage: beat-trace [FILE] [--fps N] [--from S] [--to S] [--data DIR]";

// Laid out as help2man reads it: the man page is made from this.
const char* const help =
    "Usage: beat-trace [FILE] [--fps N] [--from S] [--to S] [--data DIR]\n"
    "\n"
    "Prints the show's beat for a piece of music, one line per frame: the frame's\n"
    "time on the music's clock, the sum of the 64 sampled bands, the energy and\n"
    "the beat. Without FILE it traces the show's own music, \"tulvo3.mp3\" in the\n"
    "show's data folder.\n"
    "\n"
    "Options:\n"
    "  --fps N       frames a second, 1 to 1000 (60 by default)\n"
    "  --from S      the first second printed (0 by default)\n"
    "  --to S        the last second printed (the show's end, 99.5, by default)\n"
    "  --data DIR    the show's data folder, for its music\n"
    "  --help        print this and end\n"
    "\n"
    "Files:\n"
    "Without --data the show's data is looked for in the working directory, then\n"
    "in the installed data folder, then in the build tree.\n";

int refuse(const std::string& what) {
    std::fprintf(stderr, "beat-trace: %s\n", what.c_str());
    return 1;
}

bool readNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(value);
}

// The file through the show's own reading: regular files only (a pipe or a
// device is never opened for reading, so nothing blocks), and none larger
// than the show would play. False with the line to print.
bool readMusic(const std::string& path, std::vector<uint8_t>& bytes, std::string& refusal) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DirectoryFileSystem files(folder);
    files.setSizeLimit(maxMusicFileBytes);
    FileData* file = name.empty() ? nullptr : files.read(name.c_str());
    if (!file) {
        const std::string size = sizeRefusal(name.c_str());
        refusal = size.empty() ? "cannot read \"" + path + "\"" : "\"" + path + "\" " + size;
        return false;
    }
    bytes.assign(file->data(), file->data() + file->size());
    delete file;
    return true;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    std::string dataFolder;
    double fps = timeline::beatFrameRate, from = 0, to = timeline::showEnd;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(help, stdout);
            return 0;
        }
        if (arg == "--data") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return refuse("--data needs a folder");
            dataFolder = argv[++i];
            continue;
        }
        double* option = arg == "--fps"    ? &fps
                         : arg == "--from" ? &from
                         : arg == "--to"   ? &to
                                           : nullptr;
        if (option) {
            if (i + 1 >= argc) return refuse(arg + " needs a number; " + usage);
            if (!readNumber(argv[++i], *option))
                return refuse(arg + " needs a number, not \"" + argv[i] + "\"");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return refuse("unknown option \"" + arg + "\"; " + usage);
        } else if (path.empty()) {
            path = arg;
        } else {
            return refuse(std::string("one music file only; ") + usage);
        }
    }
    if (path.empty()) {
        DataFolder data;
        std::string error;
        if (!DataFolder::find(dataFolder, data, error)) return refuse(error);
        path = data.file("tulvo3.mp3");
    } else if (!dataFolder.empty()) {
        return refuse("--data is for the show's own music, not for \"" + path + "\"");
    }
    if (!(fps > 0) || fps != std::floor(fps) || fps > 1000)
        return refuse("--fps must be a whole number of frames per second from 1 to 1000");
    if (from < 0 || !(to > from) || to > 3600)
        return refuse("the range from " + seconds(from) + " to " + seconds(to) +
                      " is empty or outside 0 to 3600 s");

    std::vector<uint8_t> bytes;
    std::string refusal;
    if (!readMusic(path, bytes, refusal)) return refuse(refusal);
    BeatTrace trace(static_cast<int>(fps));
    if (!trace.play(bytes, path))
        return refuse("\"" + path + "\" is neither MPEG audio nor a module");
    long printed = 0;
    for (;;) {
        const BeatTraceFrame frame = trace.next();
        if (frame.time > to) break;
        if (frame.time >= from) {
            std::printf("%.4f %.6f %.6f %.6f\n", frame.time, frame.sum, frame.energy, frame.beat);
            ++printed;
        }
    }
    if (printed == 0)
        return refuse("no frame at " + std::to_string(static_cast<int>(fps)) +
                      " fps falls in the range from " + seconds(from) + " to " + seconds(to));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
