// An engine for loader tests and fuzz targets that never opens a window. With
// the extended path off (as before run) its buffers live in system memory and
// make no GL call; textures are kept in memory by the createTexture override.
// A MemoryFileSystem serves files from a map instead of the disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"

class MemoryTexture : public Texture {
public:
    MemoryTexture(const uint32_t* source, int w, int h) {
        width = textureWidth = w;
        height = textureHeight = h;
        pixels = new uint32_t[size_t(w) * size_t(h)]();
        if (source) std::memcpy(pixels, source, size_t(w) * size_t(h) * 4);
    }
    ~MemoryTexture() override {
        if (Engine* engine = currentEngine()) engine->releaseTexture(this);
        delete[] pixels;
    }
    uint32_t* lock() override { return pixels; }
    void unlock() override {}
};

class HeadlessEngine : public Engine {
public:
    ~HeadlessEngine() override { releaseAll(); }

    Texture* createTexture(bool, const uint32_t* pixels, int w, int h) override {
        Texture* texture = new MemoryTexture(pixels, w, h);
        textures.push_back(texture);
        return texture;
    }

    // The engine's lists keep an empty slot where an object unlisted itself.
    size_t liveVertexBuffers() const { return live(vertexBuffers); }
    size_t liveIndexBuffers() const { return live(indexBuffers); }
    size_t liveTextures() const { return live(textures); }

private:
    template <typename T>
    static size_t live(const std::vector<T*>& list) {
        size_t count = 0;
        for (const T* entry : list) count += entry != nullptr;
        return count;
    }
};

// Files held in memory, found by exact name; made current for its lifetime.
class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem() : previous(currentFileSystem()) { setCurrentFileSystem(this); }
    ~MemoryFileSystem() override { setCurrentFileSystem(previous); }

    void add(const std::string& name, const std::vector<uint8_t>& bytes) { files[name] = bytes; }

    FileData* read(const char* name) override {
        auto it = files.find(name);
        if (it == files.end()) {
            it = files.find(fallbackName);
            if (it == files.end()) return nullptr;
        }
        ++reads;
        return new FileData(name, it->second.data(), uint32_t(it->second.size()));
    }

    // When it names a stored file, every unknown name is served that file.
    std::string fallbackName;
    int reads = 0;

private:
    FileSystem* previous;
    std::map<std::string, std::vector<uint8_t>> files;
};

// A 2 x 2 uncompressed 24-bit BMP whose four pixels have the given colour.
inline std::vector<uint8_t> tinyBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    out[26] = 1;   // planes
    out[28] = 24;  // bits per pixel
    put32(34, 16);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const size_t at = 54 + size_t(row) * 8 + size_t(col) * 3;
            out[at] = b;
            out[at + 1] = g;
            out[at + 2] = r;
        }
    return out;
}
