// Assembles the show's data files from the image, mesh and music builders.
#include "tools/DataBuilder.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "picture/PngWriter.h"
#include "resources/OutputFile.h"
#include "tools/images/JpegWriter.h"
#include "tools/meshes/MeshArt.h"
#include "tools/music/Mp3Encoder.h"
#include "tools/music/MusicComposer.h"
#include "tools/ZipWriter.h"

namespace {

// Passed to encodeJpeg for every image that goes into the archive.
const int jpegQuality = 92;
// Used both to compose the music and to tell the encoder its rate, so the two always agree.
const int sampleRate = 44100;
// Bit rate handed to encodeMp3, in kilobits per second.
const int mp3Kbps = 192;

// Whether a regular file at path holds exactly these bytes.
bool holdsAlready(const std::string& path, const std::vector<uint8_t>& bytes) {
    // stat comes first, so a missing path, a directory or a file of another size answers false
    // without reading a byte. Only a regular file of the same size is read and compared in full.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) != bytes.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> existing{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
    return existing == bytes;
}

// Replaces bytes with the whole file at path. On failure it prints one tagged line naming the path
// and leaves bytes untouched.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make-data: cannot read \"%s\"\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Byte-for-byte copy of the string's characters, with no terminator added.
std::vector<uint8_t> textBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

// Default source paths. These are public fields, so they can be replaced after construction and
// before any build.
DataBuilder::DataBuilder()
    : fontPath("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
      fontLicensePath("/usr/share/doc/fonts-liberation2/copyright"),
      artFonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
               "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"} {}

std::string DataBuilder::configText() {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<demo>
  <!--
    Settings of the dozivi show. Only what is here is configurable; the
    timeline, the cameras and the end at 99.5 seconds are fixed in the program.

    init/screen
      x, y        window size in pixels.
      fullscreen  "true" for a fullscreen mode; any other text gives a window.
      vsync       "true" waits for the display's refresh between frames.

    init/screen/stereo (optional; its presence switches two-colour stereo on)
      focallength distance to the plane that looks flat, in scene units
                  (default 40; the eyes sit focallength * 0.05 apart).
      left, right colour seen by each eye: red, green, blue, cyan, magenta,
                  yellow or white. For red-cyan glasses, move this inside
                  the screen element:
                    <stereo focallength="40" left="red" right="cyan"/>

    stuff
      start       demo time in seconds at which the show begins, picture and
                  music as they stand there when the show plays from 0 s.
    stuff/effect (only the first is read)
      num         scene shown until the timeline's first switch at 11.03 s:
                  0 torus stack, 1 segment tower, 2 object fan, 3 blob.
      cam         camera until that switch: 0 still, 1 wide sway, 2 gentle sway.
    stuff/tracks
      rowsPerMinute  the music's tempo for sync tracks: beats per minute times
                  8 rows a beat, measured from the music by the data builder.
                  A tracks file ("tracks.rocket") that gives its own keeps it.
  -->
  <init>
    <screen x="1024" y="768" fullscreen="false" vsync="true"/>
  </init>
  <stuff start="0">
    <effect num="3" cam="2"/>
    <tracks rowsPerMinute="@RATE@"/>
  </stuff>
</demo>
)";
    // Fills the single @RATE@ placeholder with the tempo to two decimals, and 6 is the
    // placeholder's length. A rate of 1040 rows a minute becomes rowsPerMinute="1040.00".
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", musicRowsPerMinute());
    text.replace(text.find("@RATE@"), 6, rate);
    return text;
}

bool DataBuilder::archiveMembers(std::vector<ArchiveMember>& members) const {
    // Starts from an empty list, so members appear only in the order pushed below: meshes, then
    // images, then the font and its licence.
    members.clear();
    // The font first: a missing source file fails before any painting.
    std::vector<uint8_t> font, license;
    if (!readWholeFile(fontPath, font) || !readWholeFile(fontLicensePath, license)) return false;
    std::vector<uint8_t> artFont;  // text set without its font would be missing, not wrong
    // Both art fonts are read only to prove they can be opened before any painting. The second
    // read replaces the first's bytes, and neither font is stored in the archive.
    if (!readWholeFile(artFonts.logo, artFont) || !readWholeFile(artFonts.text, artFont))
        return false;
    for (NamedMesh& mesh : buildShowMeshes()) members.push_back({mesh.name, mesh.mesh.bytes()});

    // Effect images come first and material images are moved in after them. Each one is
    // JPEG-encoded under its own name.
    std::vector<NamedPicture> pictures = paintEffectImages(artFonts);
    for (NamedPicture& p : paintMaterialImages()) pictures.push_back(std::move(p));
    for (const NamedPicture& p : pictures) {
        std::vector<uint8_t> jpeg = encodeJpeg(p.picture, jpegQuality);
        // An empty encoding counts as failure and stops the whole archive.
        if (jpeg.empty()) {
            std::fprintf(stderr, "make-data: cannot encode \"%s\"\n", p.name.c_str());
            return false;
        }
        members.push_back({p.name, std::move(jpeg)});
    }

    // The font goes in after all images, under the name the show reads.
    members.push_back({"arial.ttf", std::move(font)});
    std::string note =
        "arial.ttf in this archive is Liberation Sans Regular, unmodified, stored under\n"
        "the file name the show reads. It is licensed under the SIL Open Font License\n"
        "1.1; its copyright and licence follow.\n\n";
    std::vector<uint8_t> text = textBytes(note);
    // The licence file is appended unchanged after the explanatory note, making one text member.
    text.insert(text.end(), license.begin(), license.end());
    members.push_back({"arial-license.txt", std::move(text)});
    return true;
}

bool DataBuilder::writeConfig(const std::string& path) const {
    // The configuration text is rebuilt on each call. An unchanged result leaves the existing file
    // and its time stamp alone.
    return writeFileAtomically(path, textBytes(configText()));
}

bool DataBuilder::writeArchive(const std::string& path) const {
    std::vector<ArchiveMember> members;
    if (!archiveMembers(members)) return false;
    // Zipped straight into the temporary file beside the archive, then read
    // back to see whether anything changed.
    OutputFile file;
    // The zip is written to file.temporaryPath(), not to path. Only commit puts it under the real
    // name.
    bool ok = file.create(path);
    std::vector<uint8_t> bytes;
    if (ok) {
        ZipWriter zip;
        ok = zip.open(file.temporaryPath());
        // Once an add fails, ok stays false and the remaining members are skipped.
        for (const ArchiveMember& m : members) ok = ok && zip.add(m.name, m.bytes);
        // close sits before the && ok, so it runs even after a failure and minizip always finishes
        // with the archive.
        ok = zip.close() && ok;
        // The finished zip is read back so its bytes can be compared with whatever already sits at
        // path.
        ok = ok && readWholeFile(file.temporaryPath(), bytes);
    }
    if (ok && holdsAlready(path, bytes)) return true;  // the temporary file goes with `file`
    // A failure in any step, or a failed commit, prints one line that includes OutputFile's reason
    // when it has one.
    if (!ok || !file.commit()) {
        std::fprintf(stderr, "make-data: cannot write \"%s\"%s%s\n", path.c_str(),
                     file.error().empty() ? "" : ": ", file.error().c_str());
        return false;
    }
    return true;
}

bool DataBuilder::writeMusic(const std::string& path) const {
    // Composes the music at sampleRate and encodes it. An empty result counts as failure.
    std::vector<uint8_t> mp3 = encodeMp3(composeMusic(sampleRate), sampleRate, mp3Kbps);
    if (mp3.empty()) return false;
    return writeFileAtomically(path, mp3);
}

bool DataBuilder::writeIcon(const std::string& path) const {
    const Picture icon = paintIcon(iconSize);
    // The icon's RGB bytes are encoded as an iconSize by iconSize PNG. An empty encoding fails
    // before anything is written.
    const std::vector<uint8_t> png = encodeRgbPng(icon.rgbBytes(), iconSize, iconSize);
    return !png.empty() && writeFileAtomically(path, png);
}

bool DataBuilder::buildAll(const std::string& folder) const {
    bool ok = true;
    // build sits before && ok, so every file is attempted even after an earlier one fails. The
    // result is true only when all four succeed.
    for (const char* name : {"demo.xml", "vorsel.zip", "tulvo3.mp3", iconName})
        ok = build(folder, name) && ok;
    return ok;
}

bool DataBuilder::build(const std::string& folder, const std::string& name) const {
    // Folder and name are joined with a slash. A folder ending in a slash gives a double slash,
    // which POSIX paths accept.
    const std::string path = folder + "/" + name;
    if (name == "demo.xml") return writeConfig(path);
    if (name == "vorsel.zip") return writeArchive(path);
    if (name == "tulvo3.mp3") return writeMusic(path);
    if (name == iconName) return writeIcon(path);
    std::fprintf(stderr, "make-data: no data file is named \"%s\"\n", name.c_str());
    return false;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A file that already holds these bytes is left alone: its time stamp
    // stays, so the build sees nothing new and a running show reloads nothing.
    if (holdsAlready(path, bytes)) return true;
    // writeWhole returns its failure reason through reason, which is printed together with the
    // path.
    std::string reason;
    if (!OutputFile::writeWhole(path, bytes, reason)) {
        std::fprintf(stderr, "make-data: cannot write \"%s\": %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}
