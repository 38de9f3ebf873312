// make-font-image FONT.ttf OUT.cpp [OUT.png]: draws the overlay's glyph image
// from a TrueType font and writes it as a C++ byte array (and, if asked, as a
// PNG file to look at). `cmake --build BUILD --target font-image` remakes the
// committed overlay/FontImage.cpp this way.
#include <cstdio>
#include <string>
#include <vector>

#include "overlay/FontImage.h"
#include "picture/PngWriter.h"
#include "tools/images/FontImageBuilder.h"

namespace {

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string byteArraySource(const std::vector<uint8_t>& png, const std::string& fontPath) {
    std::string text;
    text += "// The overlay's embedded glyph image \"font.png\" (" + std::to_string(png.size()) +
            " bytes), drawn from\n";
    text += "// " + fileName(fontPath) +
            " by make-font-image. Generated: do not edit. Remake it with\n";
    text += "//     cmake --build BUILD --target font-image\n";
    text += "#include \"overlay/FontImage.h\"\n\n";
    text += "const char* const fontImageName = \"font.png\";\n\n";
    text += "// clang-format off\n";
    text += "const uint8_t fontImagePng[] = {\n";
    char line[8];
    for (size_t i = 0; i < png.size(); ++i) {
        if (i % 12 == 0) text += "   ";
        std::snprintf(line, sizeof line, " 0x%02x,", png[i]);
        text += line;
        if (i % 12 == 11 || i + 1 == png.size()) text += "\n";
    }
    text += "};\n";
    text += "// clang-format on\n\n";
    text += "const uint32_t fontImagePngSize = sizeof(fontImagePng);\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make-font-image FONT.ttf OUT.cpp [OUT.png]\n");
        return 2;
    }
    FontImageBuilder builder(argv[1]);
    if (!builder.ok()) return 1;
    const std::vector<uint8_t> indices = builder.drawSheet();
    if (indices.empty()) return 1;
    const std::vector<uint8_t> png =
        encodePalettePng(indices, fontImageWidth, fontImageHeight, fontImagePalette);
    if (png.empty()) return 1;

    const std::string source = byteArraySource(png, argv[1]);
    if (!writeWholeFile(argv[2], std::vector<uint8_t>(source.begin(), source.end()), "font-image"))
        return 1;
    if (argc == 4 && !writeWholeFile(argv[3], png, "font-image")) return 1;
    std::printf("font-image: %zu bytes of PNG in %s\n", png.size(), argv[2]);
    return 0;
}
