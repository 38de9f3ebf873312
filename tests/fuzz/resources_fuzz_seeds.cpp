// Writes the seed corpus of the resources fuzz target into a folder. Its
// first byte picks the parser, as the target reads it: odd for the PNG and
// JPEG structure check (images made by ImageMagick), even for the XML
// document model (the data builder's demo.xml and a small tree).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ImageMagick.h"
#include "tools/DataBuilder.h"

namespace {

bool save(const std::string& path, uint8_t parser, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "resources_fuzz_seeds: nothing to write for %s\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(parser));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> textBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const uint8_t image = 1, xml = 0;
    bool ok = true;
    ok &= save(folder + "/gradient.png", image, makeImage("-size 16x8 gradient:red-blue"));
    ok &= save(folder + "/palette.png", image,
               makeImage("-seed 3 -size 8x8 plasma:fractal", "PNG8:image.png"));
    ok &= save(folder + "/baseline.jpg", image,
               makeImage("-size 16x16 gradient:yellow-navy -quality 90", "image.jpg"));
    ok &= save(folder + "/progressive.jpg", image,
               makeImage("-size 24x8 xc:orange -interlace JPEG", "image.jpg"));
    ok &= save(folder + "/demo.xml", xml, textBytes(DataBuilder::configText()));
    ok &= save(folder + "/tree.xml", xml,
               textBytes("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                         "<vars><!-- tweakable -->\n"
                         "  <speed value=\"2.5\"/><name>a &amp; b</name>\n"
                         "  <group><item id=\"1\"/><item id=\"2\">text<![CDATA[<raw>]]></item>"
                         "</group>\n</vars>\n"));
    return ok ? 0 : 1;
}
