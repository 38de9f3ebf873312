// effect-still: renders one scene of the show, or its image flashes alone, at
// a demo time into a PNG file, in the show's own frame (the cast's) through
// the show's mono camera at that time, with the show's archive and
// configuration (by default "demo.xml" beside the archive).
//   effect-still tower 75 tower75.png [--archive vorsel.zip] [--config demo.xml] [--size 640x480]
// The effect runs up to the time in frames of the rate the beat is tuned for,
// so state that builds up over frames (falling streaks, the ribbons' phase) is
// as in the show.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Configuration.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "demo/Timeline.h"
#include "effects/Effect.h"
#include "engine/Engine.h"
#include "picture/PngWriter.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/XmlDocument.h"
#include "resources/ZipFileSystem.h"

namespace {

bool fileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// What a still shows: one scene of the timeline, or the image flashes alone
// (scene -1).
struct Subject {
    int scene;
    bool flashes;
};

struct RunUp {
    float start;
    bool draws;  // whether the effect's state also moves in draw
};

RunUp runUpFor(const Subject& subject, float time) {
    if (subject.flashes) {
        // Slots re-pick within a quarter of a second.
        return {std::max(0.0f, time - 0.5f), true};
    }
    switch (subject.scene) {
    case torusStackScene:
        // The streaks fall in update from the scene's start.
        return {std::min(static_cast<float>(timeline::sceneStart(subject.scene)), time), false};
    case objectFanScene:
        // The ribbon phase grows in draw from 37.6 s on.
        return {time > 37.6f ? 37.55f : time, true};
    default:
        // The field and the column are functions of time alone.
        return {time, true};
    }
}

class StillEngine : public Engine {
public:
    StillEngine(Subject subject, float time, int configuredCamera, std::string archive,
                std::string output)
        : subject(subject),
          time(time),
          configuredCamera(configuredCamera),
          archive(std::move(archive)),
          output(std::move(output)) {
        ShowCast::shapePicture(*this);
    }

    void onInit() override {
        ZipFileSystem zip(archive);
        archiveOpen = zip.isOpen();
        if (!archiveOpen) {
            std::fprintf(stderr, "effect-still: cannot open \"%s\"\n", archive.c_str());
            return;
        }
        setCurrentFileSystem(&zip);
        cast.create(*this);
        setCurrentFileSystem(nullptr);
    }

    void onUpdate(float) override {
        if (!archiveOpen) {
            quit();
            return;
        }
        // Run up to the time in frames of the show's rate from where the
        // effect's state starts to matter; only the last frame is kept.
        const float step = 1.0f / timeline::beatFrameRate;
        const RunUp runUp = runUpFor(subject, time);
        float now = runUp.start + static_cast<float>(frame) * step;
        const bool last = now >= time;
        if (last) now = time;
        ++frame;
        if (!last && !runUp.draws) {
            Effect* effect = cast.sceneEffect(subject.scene);
            effect->time = now;
            effect->dt = step;
            effect->update();
            return;
        }
        // The show's frame around the subject alone: no backdrop, no beat.
        ShowCast::Shot shot;
        shot.time = now;
        shot.dt = step;
        shot.scene = subject.scene;
        shot.cameraMode = timeline::cameraModeAt(now, configuredCamera);
        shot.flashes = subject.flashes;
        setRenderTarget(nullptr);
        ShowCast::resetFrameState(*this);
        cast.drawFrame(*this, camera, shot);
        if (!last) return;

        const std::vector<uint8_t> png =
            encodeRgbPng(readPixels(0, 0, getWindowWidth(), getWindowHeight()), getWindowWidth(),
                         getWindowHeight());
        written = !png.empty() && writeWholeFile(output, png, "effect-still");
        quit();
    }

    void onExit() override {
        // Delete the effects while the engine still owns their textures and lights.
        cast.destroy();
    }

    bool written = false;

private:
    Subject subject;
    ShowCast cast;
    ShowCamera camera;
    float time;
    int configuredCamera;
    std::string archive;
    std::string output;
    int frame = 0;
    bool archiveOpen = false;
};

int usage() {
    std::fprintf(stderr,
                 "usage: effect-still torus|tower|fan|blob|flash SECONDS OUT.png "
                 "[--archive PATH] [--config PATH] [--size WxH]\n");
    return 2;
}

// The camera the configuration gives the show until the timeline's first
// switch; -1 when the configuration cannot be read (the reason is on stderr).
int configuredCamera(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    DirectoryFileSystem files(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    FileData* file =
        files.read(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    if (!file) {
        std::fprintf(stderr, "effect-still: cannot read \"%s\"\n", path.c_str());
        return -1;
    }
    XmlDocument* document = parseXmlDocument(file);
    delete file;
    Configuration settings;
    const bool read = document && settings.read(document, path);
    if (!document) std::fprintf(stderr, "effect-still: cannot parse \"%s\"\n", path.c_str());
    delete document;
    return read ? settings.cameraMode : -1;
}

std::string besideArchive(const std::string& archive, const char* name) {
    const size_t slash = archive.find_last_of('/');
    return slash == std::string::npos ? name : archive.substr(0, slash + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    // The image flashes are no scene of the timeline; the others go by the
    // scenes' own names.
    const std::string name = argv[1];
    const Subject subject{ShowCast::sceneNamed(name), name == "flash"};
    if (subject.scene < 0 && !subject.flashes) return usage();
    char* end = nullptr;
    const float time = std::strtof(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(time >= 0 && time < 1000)) {
        std::fprintf(stderr, "effect-still: the time must be seconds from 0 to 1000\n");
        return 2;
    }
    std::string output = argv[3];
    std::string archive =
        fileExists("vorsel.zip") ? "vorsel.zip" : std::string(DOZIVI_DATA_DIR) + "/vorsel.zip";
    std::string config;
    int width = 640;
    int height = 480;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--archive") == 0 && i + 1 < argc) {
            archive = argv[++i];
        } else if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 ||
                height < 16 || width > 4096 || height > 4096)
                return usage();
        } else {
            return usage();
        }
    }

    // The configuration beside the archive frames the opening as the show does.
    if (config.empty()) config = besideArchive(archive, "demo.xml");
    const int camera = configuredCamera(config);
    if (camera < 0) return 1;

    StillEngine engine(subject, time, camera, archive, output);
    engine.run(width, height, false, "dozivi still", false, true);
    if (engine.failed()) return 1;
    return engine.written ? 0 : 1;
}
