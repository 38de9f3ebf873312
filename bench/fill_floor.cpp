// What one full-window fill costs on this machine at 1024 x 768, vsync off,
// against a clear-and-swap frame timed in the same process: the show's own
// images from the data archive drawn the way the show draws them (one
// drawRect of a 512 x 512 image added over the window, drawLayers with 2, 4
// and 8 layers, the opaque captured-picture backdrop, the torus scene's
// flicker pair and its zooming flash). Each kind is drawn fillsPerFrame times
// a frame; the kinds take turns in rounds so a busy neighbour on the machine
// weighs on all of them alike. Prints process and main-thread CPU per frame,
// per fill (the frame minus the baseline frame, divided by the fills) and as
// a ratio to the baseline frame, each as the median of the rounds with the
// rounds' spread; then the flash overlay's layer counts in the heavy
// stretches and the CPU per frame those fills cost there: the floor that
// stays as long as the picture stays.
//   fill-floor [DATA_FOLDER] [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "effects/FlashOverlayEffect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { baseline, rect, layers2, layers4, layers8, backdrop, flicker, flash };

struct KindInfo {
    Kind kind;
    const char* name;
};

constexpr KindInfo kinds[] = {
    {Kind::baseline, "clear-and-swap baseline"},
    {Kind::rect, "drawRect, one 512x512 image, added"},
    {Kind::layers2, "drawLayers, 2 layers, added"},
    {Kind::layers4, "drawLayers, 4 layers, added"},
    {Kind::layers8, "drawLayers, 8 layers, added"},
    {Kind::backdrop, "backdrop, 512x512 picture, opaque"},
    {Kind::flicker, "torus flicker pair, added"},
    {Kind::flash, "torus zooming flash, added"},
};
constexpr int kindCount = static_cast<int>(std::size(kinds));

constexpr int fillsPerFrame = 4;
constexpr int warmFrames = 10;   // per turn, not timed
constexpr int timedFrames = 40;  // per turn

struct Sample {
    double process = 0, thread = 0, wall = 0;  // seconds per frame
};

class FillFloor : public Engine {
public:
    explicit FillFloor(int rounds) : rounds(rounds) {}

    void onInit() override {
        archive = new ZipFileSystem("vorsel.zip");
        setCurrentFileSystem(archive);
        char name[16];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(name, sizeof name, "s%d.jpg", i + 1);
            layers[i] = loadTexture(false, name, true);
        }
        for (int i = 0; i < 2; ++i) {
            std::snprintf(name, sizeof name, "vi%d.jpg", i);
            flicker[i] = loadTexture(false, name, true);
        }
        flashImage = loadTexture(false, "flo.jpg", true);
        // The capture target is a single-level 512 x 512 texture; a picture of
        // the show stands in for the captured frame.
        if (Image* picture = loadImage("s1.jpg", true)) {
            backdrop = createTexture(true, picture->pixels(), picture->width(), picture->height());
            delete picture;
        }
        setCurrentFileSystem(nullptr);
        delete archive;
        archive = nullptr;
        for (Texture* t : layers) ok = ok && t;
        ok = ok && flicker[0] && flicker[1] && flashImage && backdrop;
        samples.assign(kindCount, {});
        startTurn();
    }

    void onUpdate(float) override {
        setRenderTarget(nullptr);
        setColorMask(true, true, true, true);
        setClearColor(0);
        setRenderState(RenderState::depth, RenderState::depthLess);
        clear(ClearFlag::colour | ClearFlag::depth);
        if (!ok) {
            quit();
            return;
        }
        for (int i = 0; i < fillsPerFrame; ++i) drawFill(kinds[current].kind);
    }

    void swapBuffers() override {
        Engine::swapBuffers();
        if (!ok || turnDone) return;
        ++frame;
        if (frame == warmFrames) {
            startWall = clockSeconds(CLOCK_MONOTONIC);
            startProcess = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            startThread = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        } else if (frame == warmFrames + timedFrames) {
            Sample s;
            s.wall = (clockSeconds(CLOCK_MONOTONIC) - startWall) / timedFrames;
            s.process = (clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - startProcess) / timedFrames;
            s.thread = (clockSeconds(CLOCK_THREAD_CPUTIME_ID) - startThread) / timedFrames;
            samples[current].push_back(s);
            if (++current == kindCount) {
                current = 0;
                if (++round == rounds) {
                    turnDone = true;
                    quit();
                    return;
                }
            }
            startTurn();
        }
    }

    void onExit() override {
        for (Texture*& t : layers) delete t;
        for (Texture*& t : flicker) delete t;
        delete flashImage;
        delete backdrop;
    }

    bool ok = true;
    std::vector<std::vector<Sample>> samples;

private:
    void startTurn() { frame = 0; }

    void drawFill(Kind kind) {
        const int w = getWidth(), h = getHeight();
        switch (kind) {
        case Kind::baseline: return;
        case Kind::rect: added([&] { layers[0]->drawRect(0, 0, w, h, 0, 0, 1, 1); }); return;
        case Kind::layers2: added([&] { drawLayers(layers, 2, 0, 0, w, h, 0, 0, 1, 1); }); return;
        case Kind::layers4: added([&] { drawLayers(layers, 4, 0, 0, w, h, 0, 0, 1, 1); }); return;
        case Kind::layers8: added([&] { drawLayers(layers, 8, 0, 0, w, h, 0, 0, 1, 1); }); return;
        case Kind::backdrop: backdrop->drawRect(0, 0, w, h, 0, 0, 1, 1); return;
        case Kind::flicker:
            // A repeated stretch of the strip, as the flicker shows after a re-pick.
            added([&] { drawLayers(flicker, 2, 0, 0, w, h, 0, 0.3f, 1, 1.28f); });
            return;
        case Kind::flash:
            // Half-way through its zoom the flash covers the middle four fifths.
            added([&] {
                flashImage->drawRect(static_cast<int>(0.1f * w), 0, static_cast<int>(0.9f * w), h,
                                     0, 0, 1, 1);
            });
            return;
        }
    }

    template <typename Draw>
    void added(Draw draw) {
        setTextureStage(0);
        setRenderState(RenderState::blend, RenderState::blendAlphaAdditive);
        draw();
        setRenderState(RenderState::blend, RenderState::blendOff);
    }

    int rounds;
    int round = 0;
    int current = 0;
    int frame = 0;
    bool turnDone = false;
    double startWall = 0, startProcess = 0, startThread = 0;
    FileSystem* archive = nullptr;
    Texture* layers[8] = {};
    Texture* flicker[2] = {};
    Texture* flashImage = nullptr;
    Texture* backdrop = nullptr;
};

double spread(std::vector<double> v) {
    if (v.empty()) return 0;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

// Mean number of flash-overlay layers per frame over a stretch stepped at
// 1/60 s, and the share of frames with each count.
struct LayerCounts {
    double mean = 0;
    int frames = 0;
    int histogram[9] = {};
};

LayerCounts overlayLayers(double from, double to) {
    FlashOverlayEffect overlay;
    LayerCounts counts;
    std::srand(1);
    for (double t = from; t <= to; t += 1.0 / 60) {
        overlay.time = static_cast<float>(t);
        overlay.dt = 1.0f / 60;
        overlay.update();
        int n = 0;
        for (int slot : overlay.state().frontSlots) n += slot >= 0;
        for (int slot : overlay.state().backSlots) n += slot >= 0;
        ++counts.histogram[n];
        counts.mean += n;
        ++counts.frames;
    }
    if (counts.frames) counts.mean /= counts.frames;
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path data = DOZIVI_DATA_DIR;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: fill-floor [DATA_FOLDER] [--rounds N]\n");
            return 2;
        } else {
            data = arg;
        }
    }
    data = fs::absolute(data);
    if (chdir(data.c_str()) != 0) {
        std::fprintf(stderr, "fill-floor: no data folder %s\n", data.c_str());
        return 1;
    }

    double busyBefore = 0, totalBefore = 0;
    const bool haveLoad = machineJiffies(busyBefore, totalBefore);
    const double ownBefore = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wallBefore = clockSeconds(CLOCK_MONOTONIC);

    FillFloor bench(rounds);
    bench.run(1024, 768, false, "dozivi", false, true);
    if (!bench.ok || bench.samples.empty() || bench.samples[0].empty()) {
        std::fprintf(stderr, "fill-floor: the images did not load from %s/vorsel.zip\n",
                     data.c_str());
        return 1;
    }

    auto column = [&](int k, double Sample::*field) {
        std::vector<double> v;
        for (const Sample& s : bench.samples[k]) v.push_back(s.*field);
        return v;
    };
    const double baseProcess = median(column(0, &Sample::process));
    const double baseThread = median(column(0, &Sample::thread));
    std::printf(
        "fill-floor: 1024 x 768, vsync off, %d fills a frame, %d rounds of %d frames per kind; "
        "ms, median of the rounds (spread)\n\n",
        fillsPerFrame, rounds, timedFrames);
    std::printf("| %-35s | %-17s | %-15s | %-17s | %-13s |\n", "kind", "process CPU/frame",
                "main CPU/frame", "process CPU/fill", "fill/baseline");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(37, '-').c_str(), std::string(19, '-').c_str(),
                std::string(17, '-').c_str(), std::string(19, '-').c_str(),
                std::string(15, '-').c_str());
    std::vector<double> perFill(kindCount, 0);
    for (int k = 0; k < kindCount; ++k) {
        const auto process = column(k, &Sample::process);
        const auto thread = column(k, &Sample::thread);
        std::vector<double> fill;
        for (double p : process) fill.push_back((p - baseProcess) / fillsPerFrame);
        perFill[k] = k == 0 ? 0 : median(fill);
        std::printf("| %-35s | %7.2f (%6.2f) | %6.2f (%5.2f) | %7.2f (%6.2f) | %13.2f |\n",
                    kinds[k].name, median(process) * 1e3, spread(process) * 1e3,
                    median(thread) * 1e3, spread(thread) * 1e3, k == 0 ? 0.0 : perFill[k] * 1e3,
                    k == 0 ? 0.0 : spread(fill) * 1e3,
                    baseProcess > 0 ? perFill[k] / baseProcess : 0.0);
    }
    std::printf("baseline frame: %.2f ms process CPU, %.2f ms main CPU\n\n", baseProcess * 1e3,
                baseThread * 1e3);

    // Cost of one overlay pass of n layers: measured at 1, 2, 4 and 8,
    // straight lines between.
    auto overlayPass = [&](int n) {
        const double at[9] = {0,
                              perFill[1],
                              perFill[2],
                              0.5 * (perFill[2] + perFill[3]),
                              perFill[3],
                              0.75 * perFill[3] + 0.25 * perFill[4],
                              0.5 * (perFill[3] + perFill[4]),
                              0.25 * perFill[3] + 0.75 * perFill[4],
                              perFill[4]};
        return at[std::clamp(n, 0, 8)];
    };
    const struct {
        const char* name;
        double from, to;
        double extra;  // fills of the scene itself, per frame, in ms
    } stretches[] = {
        {"torus stack 11.03-20.5 s", 11.03, 20.5, perFill[6]},
        {"torus flash burst 20.5-21.5 s", 20.5, 21.5, perFill[6]},
        {"fan with flashes 58-68 s", 58, 68, 0},
        {"tower with flashes 82-98 s", 82, 98, 0},
    };
    std::printf("| %-29s | %-24s | %-21s | %-19s |\n", "stretch", "overlay layers/frame",
                "overlay CPU/frame", "all fills CPU/frame");
    std::printf("|%s|%s|%s|%s|\n", std::string(31, '-').c_str(), std::string(26, '-').c_str(),
                std::string(23, '-').c_str(), std::string(21, '-').c_str());
    for (const auto& s : stretches) {
        const LayerCounts counts = overlayLayers(s.from, s.to);
        double overlay = 0;
        for (int n = 0; n <= 8; ++n) overlay += counts.histogram[n] * overlayPass(n);
        overlay /= std::max(1, counts.frames);
        std::printf(
            "| %-29s | %4.2f mean, %3.0f %% with 8  | %10.2f ms        | %10.2f ms      |\n",
            s.name, counts.mean, 100.0 * counts.histogram[8] / std::max(1, counts.frames),
            overlay * 1e3, (overlay + s.extra) * 1e3);
    }
    std::printf(
        "(the torus rows add the flicker pair drawn every frame; the zooming flash of "
        "17.1-18.1 s and the backdrop of 68-83 s are in the table above)\n");

    const double wall = clockSeconds(CLOCK_MONOTONIC) - wallBefore;
    const double own = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - ownBefore;
    double busyAfter = 0, totalAfter = 0;
    double others = -1;
    if (haveLoad && machineJiffies(busyAfter, totalAfter) && wall > 0)
        others = std::max(0.0, ((busyAfter - busyBefore) / sysconf(_SC_CLK_TCK) - own) / wall);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf(
        "machine: %ld cores; other programs used %.2f cores on average during the run (%.0f s); "
        "load average at the end %.2f %.2f %.2f\n",
        sysconf(_SC_NPROCESSORS_ONLN), others, wall, load[0], load[1], load[2]);
    return 0;
}
