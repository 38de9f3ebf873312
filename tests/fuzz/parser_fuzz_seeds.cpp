// Writes the seed corpus of one parser fuzz target into a folder:
//   parser_fuzz_seeds image|zip|font|configuration|sound folder
// Every seed comes from our own writers or from other programs: ImageMagick,
// the zip command and Python's zipfile, fontTools' subsetter over a Debian
// font, lame, and the hand-built hostile images and tracker module.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sound/SoundFixtures.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HostileImages.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/DataBuilder.h"
#include "tools/ZipWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both globals are shared by every seed function. main sets folder before any seeds are made, and
// any failure anywhere sets ok to false.
std::string folder;
bool ok = true;

// An empty byte vector is treated as a generator that produced nothing: it is reported, marks the
// run as failed, and no file is created. A prefix from 0 to 255 is written as one leading byte for
// the targets that branch on their first byte; the default -1 writes none.
void save(const std::string& name, const Bytes& bytes, int prefix = -1) {
    if (bytes.empty()) {
        std::fprintf(stderr, "parser_fuzz_seeds: nothing to write for %s\n", name.c_str());
        ok = false;
        return;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    if (prefix >= 0) out.put(static_cast<char>(prefix));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ok &= bool(out);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// These seeds take no prefix because the image target reads the whole input as the file. Hostile
// images of 100000 bytes or more are left out of the corpus.
void imageSeeds() {
    save("gradient.png", makeImage("-size 16x8 gradient:red-blue"));
    save("palette.png", makeImage("-seed 3 -size 8x8 plasma:fractal", "PNG8:image.png"));
    save("alpha.png", makeImage("-size 6x5 gradient:none-red", "PNG32:image.png"));
    save("baseline.jpg", makeImage("-size 16x16 gradient:yellow-navy -quality 90", "image.jpg"));
    save("progressive.jpg", makeImage("-size 24x8 xc:orange -interlace JPEG", "image.jpg"));
    save("rgb.bmp", makeImage("-size 7x5 gradient:green-white", "BMP3:image.bmp"));
    save("gray.bmp", makeImage("-size 9x4 gradient: -type Palette", "BMP3:image.bmp"));
    save("mono.bmp", makeImage("-size 12x3 pattern:checkerboard -monochrome", "BMP3:image.bmp"));
    for (const HostileImage& hostile : hostileImages())
        if (hostile.bytes.size() < 100000) save("hostile-" + hostile.name, hostile.bytes);
}

// The same member names come from three writers: ZipWriter, the zip command and Python's zipfile.
// The names match those the zip target looks up.
void zipSeeds() {
    const Bytes a = text("a member that compresses: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n");
    const Bytes b = makeImage("-size 4x4 xc:white");
    const Bytes config = text(DataBuilder::configText());
    TemporaryFolder work;
    {
        ZipWriter writer;
        // The && chain stops at the first step that fails, and that failure clears ok.
        ok &= writer.open(work.file("ours.zip")) && writer.add("a.txt", a) &&
              writer.add("folder/b.bin", b) && writer.add("empty", {}) &&
              writer.add("demo.xml", config) && writer.close();
    }
    save("ours.zip", readFileBytes(work.file("ours.zip")));
    work.write("a.txt", a);
    work.write("empty", Bytes());
    work.write("demo.xml", config);
    // Fixed times and no extra fields (which hold times and owners): the
    // same archives from every build.
    ok &= work.run(
        "mkdir -p folder && cp a.txt folder/b.bin && export TZ=UTC && "
        "touch -d 1980-01-01T00:00:00 a.txt folder folder/b.bin empty demo.xml && "
        "zip -q -X -0 stored.zip a.txt folder/b.bin empty && "
        "zip -q -X -9 deflated.zip a.txt demo.xml empty");
    save("stored.zip", readFileBytes(work.file("stored.zip")));
    save("deflated.zip", readFileBytes(work.file("deflated.zip")));
    // Each member gets a fixed 1980 timestamp, so the archive does not depend on the clock. The
    // 5000 repeated characters give deflate a long run to compress, and bytes(range(256)) covers
    // every byte value.
    ok &= work.run(
        "python3 -c \"import zipfile; z = zipfile.ZipFile('python.zip', 'w'); "
        "put = lambda name, data: z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, "
        "zipfile.ZIP_DEFLATED); put('a.txt', 'x' * 5000); put('folder/b.bin', bytes(range(256))); "
        "put('empty', ''); z.close()\"");
    save("python.zip", readFileBytes(work.file("python.zip")));
}

// trueType is odd and glyphGrid is even, matching the font target's first-byte choice.
void fontSeeds() {
    const int trueType = 1, glyphGrid = 0;
    TemporaryFolder work;
    // Debian's fontTools module, whichever python3 comes first on the path.
    const std::string subset = "/usr/bin/python3 -m fontTools.subset ";
    const std::string font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ok &= work.run(subset + font + " --text='Ag1 ' --output-file=small.ttf 2>/dev/null");
    save("small.ttf", readFileBytes(work.file("small.ttf")), trueType);
    ok &= work.run(subset +
                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "
                   "--text='A' --output-file=one.ttf 2>/dev/null");
    save("one.ttf", readFileBytes(work.file("one.ttf")), trueType);
    // Glyph grids: two bytes of cell size, then the image.
    for (const auto& grid : {std::make_pair("cells.png", "-size 32x16 pattern:checkerboard"),
                             std::make_pair("cells.bmp", "-size 24x8 pattern:gray50")}) {
        // After the prefix byte these become the target's data[1] and data[2]. There 8 % 40 - 4
        // gives a cell size of 4 in each direction.
        Bytes bytes = {8, 8};
        const std::string output = std::string(grid.first).find(".bmp") != std::string::npos
                                       ? "BMP3:image.bmp"
                                       : "image.png";
        const Bytes image = makeImage(grid.second, output);
        bytes.insert(bytes.end(), image.begin(), image.end());
        // If the image came out empty, an empty vector is passed so that save reports the failure
        // instead of writing only the two size bytes.
        save(grid.first, image.empty() ? Bytes() : bytes, glyphGrid);
    }
}

// stereo.xml carries a stereo focal length of 40 and a start of 12.5. deep.xml nests its init
// inside extra elements and adds a comment and a CDATA section that both hold tag-like text, a
// negative start and a non-boolean vsync value.
void configurationSeeds() {
    save("demo.xml", text(DataBuilder::configText()));
    save("stereo.xml",
         text("<?xml version=\"1.0\"?>\n<demo><init><screen x=\"640\" y=\"480\" "
              "fullscreen=\"false\" vsync=\"true\"><stereo focallength=\"40\" left=\"red\" "
              "right=\"cyan\"/></screen></init><stuff start=\"12.5\"><effect num=\"3\" "
              "cam=\"2\"/></stuff></demo>\n"));
    save("deep.xml", text("<demo><a><b><c><init><screen x=\"1\" y=\"1\" fullscreen=\"true\" "
                          "vsync=\"x\"/></init></c></b></a><!-- <x> --><stuff start=\"-3\">"
                          "<![CDATA[<y>]]><effect num=\"0\" cam=\"0\"/></stuff></demo>"));
}

void soundSeeds() {
    const int module = 1, stream = 0;
    // The module gets the odd prefix, which sends it to FMUSIC_LoadSongEx, while the two MPEG
    // files get the even prefix for FSOUND_Stream_Open. The MPEG files differ in sample rate,
    // 44100 and 22050.
    save("square.mod", squareWaveModule(), module);
    TemporaryFolder work;
    save("sine-44100.mp3", sineMp3(work, 440, 0.3, 44100, 0.5), stream);
    save("sine-22050.mp3", sineMp3(work, 1000, 0.2, 22050, 0.8), stream);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s image|zip|font|configuration|sound folder\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    folder = argv[2];
    // An unknown kind writes nothing and exits with 1. A known kind exits with 1 if any of its
    // seeds failed, even though the other seeds were still written.
    if (kind == "image")
        imageSeeds();
    else if (kind == "zip")
        zipSeeds();
    else if (kind == "font")
        fontSeeds();
    else if (kind == "configuration")
        configurationSeeds();
    else if (kind == "sound")
        soundSeeds();
    else
        ok = false;
    return ok ? 0 : 1;
}
