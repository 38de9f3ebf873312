// Start-up and per-frame costs of textures and fonts on the real GL driver:
// uploading a stretched 640 x 480 picture, rasterising the default TrueType set
// at 24 pixels, and drawing a 40-character line of text. Needs a display (run
// through scripts/with-display).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/TrueTypeFontBuilder.h"
#include "resources/FileData.h"

namespace {

const char* const fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FileData* fontFile() {
    std::ifstream in(fontPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return new FileData("DejaVuSans.ttf", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void createStretchedTexture(benchmark::State& state) {
    const bool singleLevel = state.range(0) != 0;
    std::vector<uint32_t> picture(640 * 480, 0xFF336699);
    for (auto _ : state) delete createTexture(singleLevel, picture.data(), 640, 480);
}

void buildTrueTypeFont(benchmark::State& state) {
    FileData* file = fontFile();
    for (auto _ : state) delete TrueTypeFontBuilder().build(file, "", 24);
    delete file;
}

void drawTextLine(benchmark::State& state) {
    FileData* file = fontFile();
    Font* font = TrueTypeFontBuilder().build(file, "", 24);
    for (auto _ : state) font->drawText(8, 8, "The quick brown fox jumps over 13 dogs.");
    delete font;
    delete file;
}

// Benchmarks run inside the first frame, where the GL context is current.
class BenchEngine : public Engine {
public:
    void onUpdate(float) override {
        benchmark::RunSpecifiedBenchmarks();
        quit();
    }
};

}  // namespace

BENCHMARK(createStretchedTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(buildTrueTypeFont)->Unit(benchmark::kMillisecond);
BENCHMARK(drawTextLine)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchEngine engine;
    engine.run(640, 480, false, "bench", false, true);
    return 0;
}
