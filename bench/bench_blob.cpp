// The blob's processor work per frame: rebuilding the field and normals and
// polygonising the surface, with triangles going to an engine that drops
// them, so the GL driver is left out.
#include <benchmark/benchmark.h>

#include "effects/BlobEffect.h"
#include "engine/Engine.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

class CountingEngine : public Engine {
public:
    void translate(float, float, float) override {}
    void setVertexBuffer(VertexBuffer*) override {}
    void setIndexBuffer(IndexBuffer*) override {}
    void drawIndexedTriangles(int, int, int, int indexCount) override {
        triangles += indexCount / 3;
    }
    long long triangles = 0;
};

enum Part { wholeFrame, updateOnly, polygoniseOnly };

void run(benchmark::State& state, Part part) {
    const float time = static_cast<float>(state.range(0)) / 100;
    CountingEngine engine;
    auto* blob = new BlobEffect;
    {
        MemoryFileSystem noFiles;  // no environment map: the benchmark needs no data
        blob->init(&engine);
    }

    blob->time = time;
    blob->update();
    for (auto _ : state) {
        if (part != polygoniseOnly) blob->update();
        if (part != updateOnly) blob->polygonise();
        benchmark::ClobberMemory();
    }
    if (part != updateOnly)
        state.counters["triangles"] = benchmark::Counter(static_cast<double>(engine.triangles) /
                                                         static_cast<double>(state.iterations()));
    delete blob;
}

void blobFrame(benchmark::State& state) { run(state, wholeFrame); }
void blobUpdate(benchmark::State& state) { run(state, updateOnly); }
void blobPolygonise(benchmark::State& state) { run(state, polygoniseOnly); }

}  // namespace

// Demo times in hundredths of a second: the thin early shell, the grown
// shell, the flooded volume near the end of the opening.
BENCHMARK(blobFrame)->Arg(500)->Arg(800)->Arg(1050)->Arg(1090)->Unit(benchmark::kMicrosecond);
BENCHMARK(blobUpdate)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(blobPolygonise)->Arg(800)->Arg(1050)->Arg(1090)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
