// The built archive, read back through the project's own zip file system,
// image decoder and CMSH loader: every file the show asks for is there, every
// image decodes, every mesh loads, fits its scene and is wound outward.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/IndexBuffer.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "geometry/Mesh.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestEngine.h"
#include "tests/tools/ShowDataFixture.h"

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> numbered(const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back(prefix + std::to_string(i) + ".jpg");
    return names;
}

class ShowArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ShowDataFixture::archivePath().empty())
            << "the builder could not write the archive";
        zip = std::make_unique<ZipFileSystem>(ShowDataFixture::archivePath());
        ASSERT_TRUE(zip->isOpen());
        setCurrentFileSystem(zip.get());
    }
    void TearDown() override { setCurrentFileSystem(nullptr); }

    std::unique_ptr<FileData> read(const std::string& name) {
        return std::unique_ptr<FileData>(readFile(name.c_str()));
    }

    std::unique_ptr<ZipFileSystem> zip;
};

TEST_F(ShowArchive, HoldsEveryFileTheScenesLoad) {
    std::vector<std::string> wanted = {
        "arial.ttf",                                                             // the demo's font
        "kierop.cmsh", "mela.cmsh",  "poetk.cmsh",                               // tower
        "fade.jpg",    "flo.jpg",    "astu.jpg",    "tolba.cmsh", "torus.cmsh",  // torus stack
        "glaxo.cmsh",  "laati.cmsh", "laati2.cmsh", "tekst.jpg",  "paskat.jpg",  // fan and blob
    };
    for (const auto& series : {numbered("vi"), numbered("f"), numbered("s")})
        wanted.insert(wanted.end(), series.begin(), series.end());
    for (const std::string& name : wanted) {
        std::unique_ptr<FileData> file = read(name);
        ASSERT_TRUE(file) << name;
        EXPECT_GT(file->size(), 100u) << name;
    }
}

TEST_F(ShowArchive, FontIsLiberationSansWithItsLicenceBeside) {
    std::unique_ptr<FileData> font = read("arial.ttf");
    std::unique_ptr<FileData> license = read("arial-license.txt");
    ASSERT_TRUE(font && license);
    std::vector<uint8_t> original =
        readFileBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ASSERT_EQ(font->size(), original.size());
    EXPECT_EQ(std::memcmp(font->data(), original.data(), original.size()), 0);
    std::string text(reinterpret_cast<const char*>(license->data()), license->size());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    EXPECT_NE(text.find("Reserved Font Name Liberation"), std::string::npos);
}

// Mean and peak brightness (0..1, channel average) of a region, in picture
// rows from the top.
struct Brightness {
    double mean = 0, peak = 0;
};
Brightness measure(const Image& image, int left, int top, int right, int bottom) {
    Brightness b;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t p = image.pixels()[size_t(y) * image.width() + x];
            double v = (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / (3 * 255.0);
            b.mean += v;
            b.peak = std::max(b.peak, v);
            ++count;
        }
    b.mean /= std::max(count, 1);
    return b;
}

TEST_F(ShowArchive, EveryImageDecodesAtTwoHundredFiftySixOrFiveTwelve) {
    int images = 0;
    for (const std::string& name : ShowDataFixture::memberNames()) {
        if (!endsWith(name, ".jpg")) continue;
        ++images;
        std::unique_ptr<FileData> file = read(name);
        ASSERT_TRUE(file) << name;
        std::unique_ptr<Image> image(loadImage(file.get(), false));
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->width() == 256 || image->width() == 512)
            << name << " " << image->width();
        EXPECT_TRUE(image->height() == 256 || image->height() == 512)
            << name << " " << image->height();
        // A soft fill may stay dim everywhere, but carries its share of light.
        const Brightness whole = measure(*image, 0, 0, image->width(), image->height());
        EXPECT_TRUE(whole.peak > 0.2 || whole.mean > 0.01) << name << " is blank";
    }
    EXPECT_GE(images, 35);
}

std::unique_ptr<Image> decode(ShowArchive& test, const std::string& name) {
    std::unique_ptr<FileData> file(readFile(name.c_str()));
    (void)test;
    return std::unique_ptr<Image>(file ? loadImage(file.get(), false) : nullptr);
}

// Everything is drawn additively: the film frames (two at a time, over the
// whole torus scene) carry its dusk haze and must stay dim, and up to eight
// overlay layers stack at the close, the two bold ones each with the dusk
// behind the emblem.
TEST_F(ShowArchive, OverlayImagesKeepToTheirBrightnessBudget) {
    struct Budget {
        std::vector<std::string> names;
        double maxMean;
    } budgets[] = {{numbered("vi"), 0.1}, {numbered("s"), 0.02}, {numbered("f"), 0.04}};
    for (const Budget& budget : budgets)
        for (const std::string& name : budget.names) {
            std::unique_ptr<Image> image = decode(*this, name);
            ASSERT_TRUE(image) << name;
            EXPECT_LT(measure(*image, 0, 0, image->width(), image->height()).mean, budget.maxMean)
                << name;
        }
}

// The overlay's black is 0: stacked, the layers add nothing where they are
// empty, and their edges, which in a window wider than 4:3 meet the black
// bars beside the picture, are black in every channel.
TEST_F(ShowArchive, OverlayLayersAreBlackAtTheirEdges) {
    for (const char* prefix : {"f", "s"})
        for (const std::string& name : numbered(prefix)) {
            std::unique_ptr<Image> image = decode(*this, name);
            ASSERT_TRUE(image) << name;
            const int w = image->width(), h = image->height(), edge = 16;
            for (const auto& box :
                 {std::array<int, 4>{0, 0, w, edge}, std::array<int, 4>{0, h - edge, w, h},
                  std::array<int, 4>{0, 0, edge, h}, std::array<int, 4>{w - edge, 0, w, h}})
                EXPECT_EQ(measure(*image, box[0], box[1], box[2], box[3]).peak, 0.0) << name;
        }
}

// The overlay picks its layers at random several times a second, each layer
// or none: the picture's brightness stays steady only if every layer of a
// series carries the same light.
TEST_F(ShowArchive, OverlayLayersOfASeriesCarryTheSameLight) {
    for (const char* prefix : {"f", "s"}) {
        SCOPED_TRACE(prefix);
        std::vector<double> means;
        for (const std::string& name : numbered(prefix)) {
            std::unique_ptr<Image> image = decode(*this, name);
            ASSERT_TRUE(image) << name;
            means.push_back(measure(*image, 0, 0, image->width(), image->height()).mean);
        }
        const double low = *std::min_element(means.begin(), means.end());
        const double high = *std::max_element(means.begin(), means.end());
        EXPECT_LT(high, low * 1.08) << "from " << low << " to " << high;
    }
}

// The show stretches and shifts the film frames vertically at random, so
// their haze may change across the picture but not along it (the wear on it,
// blotches and scratches, does, a little).
TEST_F(ShowArchive, FilmHazeChangesOnlyAcross) {
    for (const std::string& name : numbered("vi")) {
        std::unique_ptr<Image> image = decode(*this, name);
        ASSERT_TRUE(image) << name;
        const int w = image->width(), h = image->height();
        for (int left : {0, w / 2 - w / 16, w - w / 8}) {
            const double top = measure(*image, left, 0, left + w / 8, h / 4).mean;
            const double bottom = measure(*image, left, h - h / 4, left + w / 8, h).mean;
            EXPECT_NEAR(top, bottom, 0.025) << name << " at column " << left;
        }
        EXPECT_GT(measure(*image, w / 2 - w / 16, 0, w / 2 + w / 16, h).mean,
                  measure(*image, 0, 0, w / 16, h).mean)
            << name << ": lighter in the middle, behind the stack";
    }
}

TEST_F(ShowArchive, StreakIsBrightInTheMiddleAndAtItsHead) {
    std::unique_ptr<Image> image = decode(*this, "fade.jpg");
    ASSERT_TRUE(image);
    const int w = image->width(), h = image->height();
    Brightness middleTop = measure(*image, w / 2 - 2, 0, w / 2 + 2, h / 8);
    Brightness middleBottom = measure(*image, w / 2 - 2, h - h / 8, w / 2 + 2, h);
    Brightness leftEdge = measure(*image, 0, 0, 2, h);
    Brightness rightEdge = measure(*image, w - 2, 0, w, h);
    EXPECT_GT(middleTop.mean, 0.8);
    EXPECT_GT(middleTop.mean, 2 * middleBottom.mean);  // top row of the picture is v = 1
    EXPECT_LT(leftEdge.peak, 0.04);
    EXPECT_LT(rightEdge.peak, 0.04);
}

// The fan's ribbons draw with the environment map still bound on stage 1 and
// sample it at (0, 0): its corners give the ribbons their colour, a mid Ice
// that cannot white the screen out when the ribbons fly past the camera.
TEST_F(ShowArchive, EnvironmentMapCornersGiveTheRibbonsTheirIce) {
    std::unique_ptr<Image> image = decode(*this, "paskat.jpg");
    ASSERT_TRUE(image);
    const int w = image->width(), h = image->height(), c = 16;
    const int corners[4][2] = {{0, 0}, {w - c, 0}, {0, h - c}, {w - c, h - c}};
    for (const auto& corner : corners) {
        SCOPED_TRACE("corner at " + std::to_string(corner[0]) + ", " + std::to_string(corner[1]));
        double sum[3] = {0, 0, 0};
        for (int y = corner[1]; y < corner[1] + c; ++y)
            for (int x = corner[0]; x < corner[0] + c; ++x) {
                uint32_t p = image->pixels()[size_t(y) * w + x];
                sum[0] += (p >> 16) & 255;
                sum[1] += (p >> 8) & 255;
                sum[2] += p & 255;
            }
        const double r = sum[0] / (c * c), g = sum[1] / (c * c), b = sum[2] / (c * c);
        EXPECT_GT(b, 1.8 * r) << "blue leads";
        EXPECT_GT(g, 1.8 * r) << "green follows";
        EXPECT_LT((r + g + b) / 3, 140) << "at most about half strength";
        EXPECT_GT((r + g + b) / 3, 60) << "still clearly visible";
    }
    // The disc itself is the dark-to-coloured sky, not washed out, and its
    // floor (the lower half) keeps some light for faces turned down.
    EXPECT_LT(measure(*image, w / 4, h / 4, 3 * w / 4, 3 * h / 4).mean, 0.6);
    EXPECT_GT(measure(*image, w * 3 / 8, h * 5 / 8, w * 5 / 8, h * 3 / 4).mean, 0.08);
}

// The overlay images are stretched over a 4:3 window: circles are painted
// three quarters as wide as tall so they come out round. Measured on the
// emblem's ring and the dashed ring around it, the brightest texels of the
// middle row and column.
TEST_F(ShowArchive, OverlayRingsAreRoundOnA4To3Screen) {
    for (const char* name : {"f0.jpg", "f7.jpg"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Image> image = decode(*this, name);
        ASSERT_TRUE(image);
        const int w = image->width(), h = image->height();
        auto level = [&](int x, int y) {
            uint32_t p = image->pixels()[size_t(y) * w + x];
            return int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
        };
        // Where the ring crosses one half-line from the centre: the middle
        // of the texels at least half as bright as the brightest.
        auto peak = [&](int dx, int dy) {
            const int reach = std::min(w, h) / 2;
            int best = 0;
            for (int k = 8; k < reach; ++k)
                best = std::max(best, level(w / 2 + dx * k, h / 2 + dy * k));
            double sum = 0, weight = 0;
            for (int k = 8; k < reach; ++k)
                if (level(w / 2 + dx * k, h / 2 + dy * k) * 2 >= best) {
                    sum += k;
                    weight += 1;
                }
            return weight > 0 ? sum / weight : 0.0;
        };
        const double across = peak(1, 0) + peak(-1, 0), down = peak(0, 1) + peak(0, -1);
        ASSERT_GT(down, h / 4);
        EXPECT_NEAR(across / down, 0.75, 0.03);
    }
}

TEST_F(ShowArchive, TextHasOneLineInEachQuarter) {
    std::unique_ptr<Image> image = decode(*this, "tekst.jpg");
    ASSERT_TRUE(image);
    const int w = image->width(), quarter = image->height() / 4;
    for (int i = 0; i < 4; ++i) {
        Brightness line =
            measure(*image, 0, i * quarter + quarter / 4, w, i * quarter + 3 * quarter / 4);
        Brightness gap = measure(*image, 0, i * quarter, w, i * quarter + 4);
        EXPECT_GT(line.peak, 0.8) << "quarter " << i;
        EXPECT_LT(gap.peak, 0.1) << "text touches the edge of quarter " << i;
    }
}

// ----------------------------------------------------------------- meshes --

struct MeshExpectation {
    const char* name;
    float minSize[3];  // x, y, z extents, in units
    float maxSize[3];
    bool outsideClockwise;  // fan objects: the fan culls with counter-clockwise front faces
};

// Sizes from the scenes: a 40-radius torus stacked 60 apart; riders 20 to 28
// long, flying in pairs 20 apart; tower segments 13 high and 100 to 130
// across, their blades about as long as a vane; fan objects wider than their
// share of the fan's sphere (0.4 of the distance) where nothing behind them
// fills the gaps (the tiles out to 201 units, the gems' settings at 101) and
// at most twice their share where they come nearest (151 and 101 units);
// the two meshes never drawn kept small.
const MeshExpectation meshes[] = {
    {"torus.cmsh", {74, 10, 74}, {86, 50, 86}, false},
    {"tolba.cmsh", {15, 2, 20}, {26, 11, 28}, false},
    {"kierop.cmsh", {100, 12, 10}, {130, 13.5f, 30}, false},
    {"poetk.cmsh", {40, 3, 1}, {58, 10, 6}, false},
    {"laati.cmsh", {4, 80.4f, 80.4f}, {30, 120.8f, 120.8f}, true},
    {"laati2.cmsh", {4, 40.4f, 40.4f}, {30, 80.8f, 80.8f}, true},
    {"mela.cmsh", {1, 1, 1}, {15, 15, 15}, false},
    {"glaxo.cmsh", {1, 0.3f, 1}, {15, 15, 15}, false},
};

class ShowMeshes : public ShowArchive {
protected:
    TestEngine engine;
};

TEST_F(ShowMeshes, EveryMeshLoadsWithTexturedMaterialsAndFitsItsScene) {
    for (const MeshExpectation& e : meshes) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<Mesh> mesh(loadMesh(e.name));
        ASSERT_TRUE(mesh);
        ASSERT_GT(mesh->materialCount(), 0);
        ASSERT_TRUE(mesh->vertexBuffer && mesh->indexBuffer);
        int indices = mesh->indexBuffer->getCount(), vertices = mesh->vertexBuffer->getCount();
        for (int m = 0; m < mesh->materialCount(); ++m) {
            const Material* material = mesh->materialAt(m);
            EXPECT_FALSE(material->textureNames[0].empty()) << "material " << m;
            EXPECT_TRUE(material->textures[0])
                << "texture " << material->textureNames[0] << " missing";
            EXPECT_GT(material->indexCount, 0);
            EXPECT_LE(material->firstIndex + material->indexCount, indices);
            EXPECT_LE(material->firstVertex + material->vertexCount, vertices);
        }
        const float size[3] = {mesh->size.x, mesh->size.y, mesh->size.z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(size[axis], e.minSize[axis]) << "axis " << axis;
            EXPECT_LE(size[axis], e.maxSize[axis]) << "axis " << axis;
        }
    }
}

// Signed volume of the closed mesh (positive when its triangles run
// counter-clockwise seen from outside) and how many triangles turn their
// front to the side their vertex normals point to.
struct Winding {
    double volume = 0;
    int agreeing = 0, triangles = 0;
};

Winding windingOf(Mesh& mesh) {
    Winding w;
    const Vertex* v = static_cast<const Vertex*>(mesh.vertexBuffer->lock());
    const uint32_t* index = static_cast<const uint32_t*>(mesh.indexBuffer->lock());
    for (int i = 0; i + 2 < mesh.indexBuffer->getCount(); i += 3) {
        const Vertex &a = v[index[i]], &b = v[index[i + 1]], &c = v[index[i + 2]];
        double ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, ac[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                       ab[0] * ac[1] - ab[1] * ac[0]};
        w.volume += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
                     a.z * (b.x * c.y - b.y * c.x)) /
                    6.0;
        double normal[3] = {a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
        if (n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] > 0) ++w.agreeing;
        ++w.triangles;
    }
    mesh.indexBuffer->unlock();
    mesh.vertexBuffer->unlock();
    return w;
}

TEST_F(ShowMeshes, NormalsPointOutAndWindingSuitsEachScenesCulling) {
    for (const MeshExpectation& e : meshes) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<Mesh> mesh(loadMesh(e.name));
        ASSERT_TRUE(mesh);
        Winding w = windingOf(*mesh);
        ASSERT_GT(w.triangles, 0);
        if (e.outsideClockwise) {
            EXPECT_LT(w.volume, 0);
            EXPECT_EQ(w.agreeing, 0) << "of " << w.triangles;
        } else {
            EXPECT_GT(w.volume, 0);
            EXPECT_EQ(w.agreeing, w.triangles);
        }
    }
}

TEST_F(ShowMeshes, RidersPointTheirNoseAlongMinusZ) {
    std::unique_ptr<Mesh> mesh(loadMesh("tolba.cmsh"));
    ASSERT_TRUE(mesh);
    const Vertex* v = static_cast<const Vertex*>(mesh->vertexBuffer->lock());
    float front = 0, back = 0;  // widest |x| in the first and last two units of length
    for (int i = 0; i < mesh->vertexBuffer->getCount(); ++i) {
        if (v[i].z < mesh->boundsMin.z + 2) front = std::max(front, std::fabs(v[i].x));
        if (v[i].z > mesh->boundsMax.z - 2) back = std::max(back, std::fabs(v[i].x));
    }
    mesh->vertexBuffer->unlock();
    EXPECT_LT(front, 0.5f * back);
}

}  // namespace
