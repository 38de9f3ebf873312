// Winding checked in rendered frames: each mesh is drawn through the demo's
// own camera (whose view matrix mirrors left and right) with the culling its
// scene sets, and its depth image must match the one drawn without culling:
// wherever the mesh covers the screen, the nearest surface survived.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "geometry/Mesh.h"
#include "math/Matrix.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"
#include "tests/tools/ShowDataFixture.h"

namespace {

const int size = 96;
const int noCulling = 22, counterClockwiseFront = 23, clockwiseFront = 24;

std::vector<float> drawDepth(Engine& engine, Mesh& mesh, int cullState, float distance, float yaw,
                             float pitch) {
    engine.clear(ClearFlag::colour | ClearFlag::depth);
    engine.setMatrixMode(MatrixMode::projection);
    Matrix projection;
    projection.setPerspective(0.1f, 1000, 45, 1);
    engine.loadMatrix(projection);
    engine.setMatrixMode(MatrixMode::modelView);
    engine.loadMatrix(lookAt(0, 0, 0, 0, 0, 400, 0, 1, 0));  // the demo's still camera
    engine.translate(0, 0, distance);
    engine.rotate(pitch, 1, 0, 0);
    engine.rotate(yaw, 0, 1, 0);
    engine.setRenderState(RenderState::depth, RenderState::depthLess);
    engine.setRenderState(3, cullState);
    mesh.draw();
    return readDepths(0, 0, size, size);
}

struct Coverage {
    int covered = 0, nearestKept = 0;
};

// Compares a culled depth image with the unculled one of the same view.
void compare(const std::vector<float>& all, const std::vector<float>& culled, Coverage& c) {
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] >= 0.99999f) continue;
        ++c.covered;
        if (culled[i] - all[i] < 1e-5f) ++c.nearestKept;
    }
}

struct SceneCulling {
    const char* mesh;
    int cullState;  // what the scene that draws it sets
    float distance;
};

TEST(MeshWinding, OutsideSurvivesEachScenesCullingOnScreen) {
    const SceneCulling cases[] = {
        {"kierop.cmsh", clockwiseFront, 120},  // tower
        {"poetk.cmsh", clockwiseFront, 70},
        {"laati.cmsh", counterClockwiseFront, 120},  // fan
        {"laati2.cmsh", counterClockwiseFront, 90},
    };
    const float views[][2] = {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {30, 60}, {200, -60}};
    ASSERT_FALSE(ShowDataFixture::archivePath().empty());
    HarnessOptions options;
    options.width = options.height = size;
    ASSERT_TRUE(runInEngine(
        [&](Engine& engine) {
            ZipFileSystem zip(ShowDataFixture::archivePath());
            setCurrentFileSystem(&zip);
            for (const SceneCulling& c : cases) {
                SCOPED_TRACE(c.mesh);
                std::unique_ptr<Mesh> mesh(loadMesh(c.mesh));
                ASSERT_TRUE(mesh);
                const int opposite =
                    c.cullState == clockwiseFront ? counterClockwiseFront : clockwiseFront;
                Coverage right, wrong;
                for (const auto& view : views) {
                    std::vector<float> all =
                        drawDepth(engine, *mesh, noCulling, c.distance, view[0], view[1]);
                    compare(all,
                            drawDepth(engine, *mesh, c.cullState, c.distance, view[0], view[1]),
                            right);
                    compare(all, drawDepth(engine, *mesh, opposite, c.distance, view[0], view[1]),
                            wrong);
                }
                ASSERT_GT(right.covered, size * size / 10) << "the mesh is hardly on screen";
                EXPECT_GT(right.nearestKept, right.covered * 99 / 100) << right.covered;
                // The check can tell: with the other culling the far side shows.
                EXPECT_LT(wrong.nearestKept, wrong.covered / 2) << wrong.covered;
            }
            setCurrentFileSystem(nullptr);
        },
        options));
}

}  // namespace
