// Shared fixtures for the texture and font tests: a scratch folder made current
// as the file system, ImageMagick-made images, and readers that turn a texture's
// storage back into the picture it was made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileData;
class FileSystem;
class Texture;

// A fresh folder under /tmp, removed with its contents on destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Runs a shell command inside the folder; true when it exits with 0.
    bool run(const std::string& command) const;
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Makes a directory file system on folder current for the lifetime of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();

private:
    FileSystem* fileSystem_;
};

// A file from disk as FileData; null when it cannot be read.
FileData* readDiskFile(const std::string& path);

// Level 0 of the texture as GL holds it: textureWidth x textureHeight words
// 0xAARRGGBB, GL's bottom row first.
std::vector<uint32_t> readTextureLevel(Texture* texture);

// The width x height picture behind a texture, top row first, recovered from
// the power-of-two storage (which is flipped and enlarged by repetition).
std::vector<uint32_t> pictureOf(Texture* texture);
