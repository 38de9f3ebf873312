// libFuzzer target for the two font builders. The first byte chooses: odd
// for a TrueType font from the rest of the bytes, even for a glyph grid cut
// from the image the rest decodes to, with cell sizes taken from the second
// and third bytes. Fonts build their glyph textures in a headless engine.
#include <cstddef>
#include <cstdint>

#include "overlay/Font.h"
#include "overlay/GlyphGridFontBuilder.h"
#include "overlay/TrueTypeFontBuilder.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "tests/support/TestEngine.h"

namespace {

TestEngine& fuzzEngine() {
    static TestEngine* engine = [] {
        auto* made = new TestEngine;
        made->recording = false;
        return made;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    TestEngine& engine = fuzzEngine();
    Font* font = nullptr;
    if (data[0] & 1) {
        FileData file("fuzz.ttf", data + 1, static_cast<uint32_t>(size - 1));
        // Sizes 1 to 64; the charset covers plain, missing and high glyphs.
        font = TrueTypeFontBuilder().build(&file, "Ag1 \x7f\xe9", 1 + data[1] % 64);
    } else {
        FileData file("fuzz.png", data + 3, static_cast<uint32_t>(size - 3));
        if (Image* image = loadImage(&file, true)) {
            font =
                GlyphGridFontBuilder().build(image, "ABCDEFGH", data[1] % 40 - 4, data[2] % 40 - 4);
            delete image;
        }
    }
    delete font;
    engine.releaseAll();
    return 0;
}
