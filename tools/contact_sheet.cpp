// contact-sheet ARCHIVE OUT.png: one picture of the show's data at a glance.
// Every image in the archive, decoded by the engine's own image loader, and a
// lit view of every mesh rendered through the engine (with the culling its
// scene uses and the show's mirrored camera), laid out in labelled tiles.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Light.h"
#include "geometry/Mesh.h"
#include "math/Matrix.h"
#include "picture/Picture.h"
#include "picture/PngWriter.h"
#include "picture/TextSetter.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"

namespace {

// Each tile is 192 pixels square with a 22-pixel label strip under it, and eight tiles make a row.
const int tile = 192;
const int labelHeight = 22;
const int columns = 8;
const char* const labelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Lists member names directly through minizip, in archive order. An archive that cannot be opened
// gives an empty list.
std::vector<std::string> archiveMembers(const std::string& path) {
    std::vector<std::string> names;
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    }
    unzClose(zip);
    return names;
}

bool writePng(const std::string& path, const Picture& picture) {
    const std::vector<uint8_t> png =
        encodeRgbPng(picture.rgbBytes(), picture.width(), picture.height());
    return !png.empty() && writeWholeFile(path, png, "contact-sheet");
}

// The culling each scene sets for its meshes (tower clockwise, fan
// counter-clockwise front faces); meshes never drawn with culling get none.
int cullingFor(const std::string& mesh) {
    if (mesh == "kierop.cmsh" || mesh == "poetk.cmsh" || mesh == "mela.cmsh")
        return RenderState::cullBackClockwise;
    if (mesh == "laati.cmsh" || mesh == "laati2.cmsh") return RenderState::cullBackCounterClockwise;
    return RenderState::cullOff;
}

// Engine subclass whose first update builds the whole sheet and then quits, leaving the outcome in
// written for main.
class ContactSheetEngine : public Engine {
public:
    ContactSheetEngine(std::string archive, std::string output)
        : archive(std::move(archive)), output(std::move(output)) {}

    void onUpdate(float) override {
        written = buildSheet();
        quit();
    }

    bool written = false;

private:
    bool buildSheet() {
        // The archive is opened as a file system for reading images and meshes, and listed
        // separately to learn the member names.
        ZipFileSystem zip(archive);
        if (!zip.isOpen()) {
            std::fprintf(stderr, "contact-sheet: cannot open \"%s\"\n", archive.c_str());
            return false;
        }
        std::vector<std::string> images, meshes;
        for (const std::string& name : archiveMembers(archive)) {
            // Names are sorted by extension. Any other member, such as the font and its licence,
            // gets no tile.
            if (endsWith(name, ".jpg") || endsWith(name, ".png")) images.push_back(name);
            if (endsWith(name, ".cmsh") || endsWith(name, ".msh")) meshes.push_back(name);
        }
        const int count = int(images.size() + meshes.size());
        // Rows round up: 20 members give (20 + 7) / 8 = 3 rows and a sheet 1536 by 3 * 214 = 642
        // pixels. At least one row is kept, so an empty archive still yields a picture.
        const int rows = (count + columns - 1) / columns;
        Picture sheet(columns * tile, std::max(rows, 1) * (tile + labelHeight));
        TextSetter labels(labelFont);
        labels.setSize(13, 13);

        // readFile and loadMesh resolve names through the current file system. It points at the
        // archive while tiles are placed and is cleared before zip goes out of scope.
        setCurrentFileSystem(&zip);
        int index = 0;
        // Images take the first indices and meshes continue after them, so the two kinds never
        // share a tile.
        for (const std::string& name : images) placeImage(sheet, labels, index++, name);
        for (const std::string& name : meshes) placeMesh(sheet, labels, index++, name);
        setCurrentFileSystem(nullptr);
        return writePng(output, sheet);
    }

    void label(Picture& sheet, TextSetter& labels, int index, const std::string& text) {
        // Text is centred on its tile by its measured width and drawn 16 pixels into the strip
        // below the tile.
        int x = (index % columns) * tile, y = (index / columns) * (tile + labelHeight) + tile;
        float width = labels.measure(text);
        labels.draw(sheet, text, x + (tile - width) * 0.5f, y + 16, Rgb{0.85f, 0.85f, 0.85f});
    }

    // The image fitted into its tile with its aspect kept. Black is what the
    // show's additive drawing leaves transparent.
    void placeImage(Picture& sheet, TextSetter& labels, int index, const std::string& name) {
        int left = (index % columns) * tile, top = (index / columns) * (tile + labelHeight);
        std::unique_ptr<FileData> file(readFile(name.c_str()));
        std::unique_ptr<Image> image(file ? loadImage(file.get(), true) : nullptr);
        if (!image || image->width() <= 0 || image->height() <= 0) {
            label(sheet, labels, index, name + " (unreadable)");
            return;
        }
        // Fitting into tile - 8 leaves at least a 4-pixel margin. A 512 by 256 image scales by
        // min(184/512, 184/256) = 0.359 to 184 by 92 and sits at left + 4, top + 50.
        const int inner = tile - 8;
        float scale = std::min(float(inner) / image->width(), float(inner) / image->height());
        int w = std::max(1, int(image->width() * scale)),
            h = std::max(1, int(image->height() * scale));
        int x0 = left + (tile - w) / 2, y0 = top + (tile - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Nearest-neighbour sampling at each target pixel's centre, clamped so rounding
                // never reads past the last source row or column.
                int sx = std::min(image->width() - 1, int((x + 0.5f) / scale));
                int sy = std::min(image->height() - 1, int((y + 0.5f) / scale));
                // Red, green and blue are taken from bits 16-23, 8-15 and 0-7 of each pixel and
                // scaled to 0..1. The top byte is ignored.
                uint32_t p = image->pixels()[size_t(sy) * image->width() + sx];
                sheet.add(
                    x0 + x, y0 + y,
                    Rgb{((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f});
            }
        label(sheet, labels, index,
              name + "  " + std::to_string(image->width()) + "x" + std::to_string(image->height()));
    }

    // A lit view from above and to the side, through the show's camera.
    void placeMesh(Picture& sheet, TextSetter& labels, int index, const std::string& name) {
        std::unique_ptr<Mesh> mesh(loadMesh(name.c_str()));
        if (!mesh) {
            label(sheet, labels, index, name + " (unreadable)");
            return;
        }
        setClearColor(0xFF202028);
        // The window is cleared for every mesh, so each copied view holds only that mesh.
        clear(ClearFlag::colour | ClearFlag::depth);
        setMatrixMode(MatrixMode::projection);
        Matrix projection;
        // The aspect ratio comes from the window the engine was opened with in main.
        projection.setPerspective(0.1f, 1000, 45, float(getWidth()) / float(getHeight()));
        loadMatrix(projection);
        setMatrixMode(MatrixMode::modelView);
        loadIdentity();
        LightDesc desc{};
        desc.type = LightType::directional;
        desc.direction[0] = 0.4f;  // towards the light: upper left, in front
        desc.direction[1] = -0.7f;
        desc.direction[2] = 0.6f;
        desc.colour[0] = desc.colour[1] = desc.colour[2] = 1;
        // A fresh directional light is created for each mesh, then switched off and deleted once
        // the mesh is drawn.
        Light* light = ::createLight(&desc);
        setLight(light, true);
        setAmbientLight(0.3f, 0.3f, 0.32f);

        const float cx = (mesh->boundsMin.x + mesh->boundsMax.x) * 0.5f;
        const float cy = (mesh->boundsMin.y + mesh->boundsMax.y) * 0.5f;
        const float cz = (mesh->boundsMin.z + mesh->boundsMax.z) * 0.5f;
        // Half the bounding box's diagonal: the radius of a sphere around the box's centre.
        const float radius =
            0.5f * std::sqrt(mesh->size.x * mesh->size.x + mesh->size.y * mesh->size.y +
                             mesh->size.z * mesh->size.z);
        // The calls compose so that vertices first move to put the box's centre at the origin.
        // They are then turned 35 degrees about y and 25 about x, then pushed 2.7 radii along the
        // view axis. Radius 50 puts the mesh 135 units away, and the 1-unit floor keeps tiny
        // meshes at least 2.7 units off.
        loadMatrix(lookAt(0, 0, 0, 0, 0, 400, 0, 1, 0));
        translate(0, 0, std::max(radius, 1.0f) * 2.7f);
        rotate(25, 1, 0, 0);
        rotate(35, 0, 1, 0);
        translate(-cx, -cy, -cz);
        setRenderState(RenderState::depth, RenderState::depthLess);
        // Culling follows cullingFor, so faces the scene would hide are hidden here too.
        setRenderState(RenderState::culling, cullingFor(name));
        setTextureStage(0);
        mesh->draw();
        setLight(light, false);
        delete light;

        // The copy is limited to both the window and the tile, so it never reads or writes outside
        // either.
        const int w = std::min(getWidth(), tile), h = std::min(getHeight(), tile);
        const std::vector<uint32_t> view = readPixels(0, 0, w, h);
        int left = (index % columns) * tile, top = (index / columns) * (tile + labelHeight);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = view[size_t(y) * w + x];
                sheet.add(left + x, top + y,
                          Rgb{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f,
                              (p & 0xFF) / 255.0f});
            }
        // The label adds the mesh's size on each axis, rounded to whole units.
        char size[64];
        std::snprintf(size, sizeof size, "  %.0fx%.0fx%.0f", mesh->size.x, mesh->size.y,
                      mesh->size.z);
        label(sheet, labels, index, name + size);
    }

    std::string archive;
    std::string output;
};

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 for wrong usage, 1 when the sheet was not written, 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: contact-sheet ARCHIVE OUT.png\n");
        return 2;
    }
    ContactSheetEngine engine(argv[1], argv[2]);
    // The first two arguments are the tile size, matching the region placeMesh copies from the
    // window.
    engine.run(tile, tile, false, "dozivi contact sheet", false, true);
    return engine.written ? 0 : 1;
}
