// Shared pieces of the effect tests: an engine that records the slot calls
// effects make (on a real GL context, calls pass through), a file system that
// serves generated fixtures, and the show's archive when it has been built.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Vertex.h"
#include "resources/FileSystem.h"
#include "tests/support/EngineHarness.h"

struct RecordedCall {
    enum Op { push, pop, translate, rotate, triangle, renderState, setTexture, setLight };
    Op op;
    float a = 0, b = 0, c = 0, d = 0;
};

class RecordingEngine : public HarnessEngine {
public:
    using HarnessEngine::HarnessEngine;

    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotate(float angle, float x, float y, float z) override;
    void drawTriangle(const Vertex* v) override;
    void setRenderState(int type, int value) override;
    void setTexture(Texture* texture) override;
    void setLight(Light* light, bool enable) override;

    void clearRecord();
    std::vector<RecordedCall> calls;
    std::vector<std::array<Vertex, 3>> triangles;
    bool recording = true;

    int liveTextures() const;
    int liveLights() const;

private:
    void note(RecordedCall::Op op, float a = 0, float b = 0, float c = 0, float d = 0);
};

// Files held in memory, made current for the object's lifetime. With
// imageForAnyJpeg set, every "*.jpg" name without a file of its own is served
// that image.
class FixtureFileSystem : public FileSystem {
public:
    FixtureFileSystem();
    ~FixtureFileSystem() override;
    FixtureFileSystem(const FixtureFileSystem&) = delete;
    FixtureFileSystem& operator=(const FixtureFileSystem&) = delete;

    FileData* read(const char* name) override;
    void add(const std::string& name, std::vector<uint8_t> bytes);

    std::vector<uint8_t> imageForAnyJpeg;

private:
    FileSystem* previous;
    std::map<std::string, std::vector<uint8_t>> files;
};

// An image file made by ImageMagick from its arguments, e.g.
// makeImage("-size 4x4 xc:white", "png"); empty when the tool fails.
std::vector<uint8_t> makeImage(const std::string& convertArguments, const std::string& extension);

// The show's archive in the build's data folder, or "" when it has not been built.
std::string showArchive();

bool near(float a, float b, float tolerance = 1e-3f);
