/*
 * Disk and GL helpers for the texture tests. A scratch folder under /tmp is removed by a shell rm,
 * and a guard makes a folder the current file system. A reader wraps a disk file as FileData named
 * by its last path part. Two readers return a texture's pixels: one from GL level 0, the other
 * from the CPU copy mapped back to the picture's own size.
 */
#include "Fixtures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/Texture.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"

// path_ stays empty if the folder cannot be made. Only the destructor checks for that.
ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/dozivi-textures-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path_ = made;
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
}

bool ScratchFolder::run(const std::string& command) const {
    return std::system(("cd '" + path_ + "' && " + command).c_str()) == 0;
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
}

// The guard owns its DirectoryFileSystem. On destruction it leaves no current file system rather
// than restoring an earlier one.
CurrentFolder::CurrentFolder(const std::string& folder)
    : fileSystem_(new DirectoryFileSystem(folder)) {
    setCurrentFileSystem(fileSystem_);
}

CurrentFolder::~CurrentFolder() {
    setCurrentFileSystem(nullptr);
    delete fileSystem_;
}

// Returns null if the file cannot be opened. The FileData is named by the part after the last '/':
// "/tmp/x/a.png" gives "a.png".
FileData* readDiskFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t slash = path.rfind('/');
    return new FileData(slash == std::string::npos ? path : path.substr(slash + 1), bytes.data(),
                        static_cast<uint32_t>(bytes.size()));
}

// Reads level 0 of the texture at its full texture size as BGRA bytes, one word a pixel. Pack
// alignment 1 keeps the rows unpadded. This needs a current GL context and leaves the texture
// bound.
std::vector<uint32_t> readTextureLevel(Texture* texture) {
    std::vector<uint32_t> words(static_cast<size_t>(texture->getTextureWidth()) *
                                texture->getTextureHeight());
    glBindTexture(GL_TEXTURE_2D, texture->getGlName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    return words;
}

// Maps each stored texel back to the picture. Storage row i goes to picture row h-1-i*h/th, which
// flips the rows, and column j goes to j*w/tw; int64 keeps the products from overflowing. With h 3
// and th 4, rows 0 to 3 land on picture rows 2, 2, 1, 0. A later texel overwrites an earlier one
// on the same cell, so picture row 2 ends up holding storage row 1.
std::vector<uint32_t> pictureOf(Texture* texture) {
    const int w = texture->getWidth();
    const int h = texture->getHeight();
    const int tw = texture->getTextureWidth();
    const int th = texture->getTextureHeight();
    const uint32_t* storage = texture->lock();
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (int i = 0; i < th; ++i) {
        const int row = h - 1 - static_cast<int>(static_cast<int64_t>(i) * h / th);
        for (int j = 0; j < tw; ++j) {
            const int column = static_cast<int>(static_cast<int64_t>(j) * w / tw);
            picture[static_cast<size_t>(row) * w + column] =
                storage[static_cast<size_t>(i) * tw + j];
        }
    }
    return picture;
}
