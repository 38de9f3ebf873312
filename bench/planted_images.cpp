// Writes the hostile and damaged image files the tests use into a folder, one
// file each under its test name, and two more at the largest size an image
// may have: a progressive JPEG of 704 scans and a PNG whose header is honest
// about 4096 x 4096 pixels of zeros. For the hostile-input benchmark.
//   planted-images FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/HostileImages.h"

namespace {

bool save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: planted-images FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool written = true;
    for (const HostileImage& image : hostileImages())
        written &= save(folder, image.name, image.bytes);
    for (const HostileImage& image : plantedImages())
        written &= save(folder, image.name, image.bytes);
    written &= save(folder, "every-scan-4096.jpg", patternJpeg(4096, 4096, true, true));
    written &= save(folder, "zeros-4096.png", pngOfZeros(4096, 4096));
    if (!written) {
        std::fprintf(stderr, "planted-images: cannot write into \"%s\"\n", folder.c_str());
        return 1;
    }
    return 0;
}
