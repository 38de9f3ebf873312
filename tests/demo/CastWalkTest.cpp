// Walks every member of a cast, taking the members from the cast's own list
// (the show's, the example program's), so an effect added to a list is
// walked without this file changing. Each member plays its scene over the
// whole of its program's time, in frames of 1/60 s, mono and stereo. At
// frames on both sides of every cue and at seeded random frames k it checks:
//   (a) restoring the state saved just before frame k and drawing frame k
//       gives the pixels that drawing the frames before it and then frame k
//       gives (the straight run);
//   (b) passing those frames unseen leaves the same state as drawing them:
//       every effect's state, the device settings handed on, the random
//       numbers and the camera.
// The state saved before each frame comes from passing the frames before
// it, as the show's checkpoints do. A planted effect that keeps a member of
// its own changing in its draw shows the walk failing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo/RandomState.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "demo/Timeline.h"
#include "effects/StatefulEffect.h"
#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Vertex.h"
#include "examples/RipplesShow.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"

namespace {

constexpr int width = 96;
constexpr int height = 72;
constexpr float step = 1.0f / 60;
// How many frames the straight run draws before each frame checked.
constexpr int drawnBefore = 3;
constexpr int randomFrames = 6;

std::string showArchive() {
    const std::string path = std::string(DOZIVI_DATA_DIR) + "/vorsel.zip";
    std::ifstream in(path, std::ios::binary);
    return in ? path : std::string();
}

// A program's time: how long it runs and where its cues fall.
struct ProgramTime {
    float length;
    std::vector<float> cues;
};

const ProgramTime showTime{
    timeline::showEnd,
    {static_cast<float>(timeline::torusStackStart), static_cast<float>(timeline::objectFanStart),
     static_cast<float>(timeline::captureTime), timeline::slideStart}};

const ProgramTime ripplesTime{RipplesShow::end, {RipplesShow::swayFrom}};

// Everything a frame of the walk depends on.
struct Saved {
    ShowCast::State cast;
    RandomState random;
    ShowCamera camera;
};

class Walk {
public:
    Walk(Engine& engine, ShowCast& cast, bool stereo) : engine(engine), cast(cast) {
        camera.stereo = stereo;
        camera.leftColour = 0;   // red
        camera.rightColour = 3;  // cyan
    }

    // Walks member `index`; every difference found, one line each.
    std::vector<std::string> member(int index, const ProgramTime& time, unsigned seed) {
        const ShowCast::Member& playing = cast.members()[static_cast<size_t>(index)];
        scene = playing.scene == ShowCast::overEveryScene ? -1 : playing.scene;
        over = playing.scene == ShowCast::overEveryScene;
        name = playing.name;
        failures.clear();

        // The straight run's time of each frame, and the state just before it.
        std::srand(seed);
        cast.restart();
        times.clear();
        states.clear();
        float t = 0;
        while (t <= time.length) {
            times.push_back(t);
            states.push_back(save());
            pass(static_cast<int>(times.size()) - 1);
            t += step;
        }
        const int frames = static_cast<int>(times.size());

        std::vector<int> checked;
        for (float cue : time.cues) {
            int first = 0;
            while (first < frames && times[static_cast<size_t>(first)] <= cue) ++first;
            checked.push_back(first - 1);
            checked.push_back(first);
        }
        std::mt19937 random(seed);
        for (int i = 0; i < randomFrames; ++i)
            checked.push_back(static_cast<int>(random() % static_cast<unsigned>(frames)));
        for (int k : checked)
            if (k > 0 && k + 1 < frames) check(k);
        return failures;
    }

private:
    ShowCast::Shot shot(int k) const {
        ShowCast::Shot take;
        take.time = times[static_cast<size_t>(k)];
        take.dt = step;
        take.scene = scene;
        take.cameraMode = wideSwayCamera;
        // A beat that moves, as the music's does.
        take.beat = 0.5f + 0.4f * std::sin(take.time * 7);
        take.flashes = over;
        return take;
    }
    Saved save() const {
        Saved saved{cast.saveState(), RandomState(), camera};
        saved.random.save();
        return saved;
    }
    void restore(const Saved& saved) {
        cast.restoreState(saved.cast);
        saved.random.restore();
        camera = saved.camera;
    }
    void pass(int k) { cast.passFrame(camera, shot(k)); }
    std::vector<uint32_t> draw(int k) {
        engine.setRenderTarget(nullptr);
        cast.startFrame(engine);
        ShowCast::resetFrameState(engine);
        cast.drawFrame(engine, camera, shot(k));
        return readPixels(0, 0, width, height);
    }
    void fail(int k, const std::string& what) {
        std::ostringstream line;
        line << name << " at " << times[static_cast<size_t>(k)] << " s (frame " << k
             << "): " << what;
        failures.push_back(line.str());
    }

    void check(int k) {
        const int from = std::max(0, k - drawnBefore);
        restore(states[static_cast<size_t>(from)]);
        std::vector<uint32_t> straight;
        for (int f = from; f <= k; ++f) {
            if (f > from && !sameState(save(), states[static_cast<size_t>(f)]))
                fail(f, "drawing the frames before leaves another state than passing them");
            straight = draw(f);
        }
        if (!sameState(save(), states[static_cast<size_t>(k) + 1]))
            fail(k, "drawing the frame leaves another state than passing it");

        restore(states[static_cast<size_t>(k)]);
        if (draw(k) != straight) fail(k, "the frame drawn from its saved state differs");
    }

    static bool sameState(const Saved& a, const Saved& b) {
        return a.cast == b.cast && a.random == b.random && sameCamera(a.camera, b.camera);
    }
    static bool sameCamera(const ShowCamera& a, const ShowCamera& b) {
        for (int i = 0; i < 3; ++i)
            if (a.eye[i] != b.eye[i] || a.target[i] != b.target[i] || a.up[i] != b.up[i])
                return false;
        return a.fov == b.fov && a.eyeSeparation == b.eyeSeparation;
    }

    Engine& engine;
    ShowCast& cast;
    ShowCamera camera;
    int scene = -1;
    bool over = false;
    std::string name;
    std::vector<float> times;
    std::vector<Saved> states;  // [k]: just before frame k
    std::vector<std::string> failures;
};

// Every member of the cast made from `members`, walked mono and stereo.
void walkEveryMember(const std::vector<ShowCast::Member>& members, const ProgramTime& time,
                     FileSystem* files) {
    HarnessOptions options;
    options.width = width;
    options.height = height;
    ASSERT_TRUE(runInEngine(
        [&](Engine& engine) {
            resetImageBudget();
            FileSystem* before = currentFileSystem();
            setCurrentFileSystem(files);
            ShowCast cast(members);
            std::srand(1);
            cast.create(engine);
            setCurrentFileSystem(before);
            engine.keepDeviceState();
            for (const bool stereo : {false, true}) {
                Walk walk(engine, cast, stereo);
                for (int i = 0; i < cast.size(); ++i) {
                    SCOPED_TRACE(std::string(cast.members()[static_cast<size_t>(i)].name) +
                                 (stereo ? ", stereo" : ", mono"));
                    for (const std::string& failure : walk.member(i, time, 7 + i))
                        ADD_FAILURE() << failure;
                }
            }
            engine.releaseDeviceState();
            cast.destroy();
        },
        options));
    resetImageBudget();  // for the tests after this one
}

TEST(CastWalk, EveryMemberOfTheShowsCast) {
    const std::string archivePath = showArchive();
    if (archivePath.empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    ZipFileSystem archive(archivePath);
    walkEveryMember(ShowCast::showMembers(), showTime, &archive);
}

TEST(CastWalk, EveryMemberOfTheExamplesCast) {
    walkEveryMember(RipplesShow::members(), ripplesTime, nullptr);
}

// Whatever the frame before left in the device: the last of another scene,
// then colour, blending, depth, lights, fog and the second texture unit all
// set askew.
void dirtyTheDevice() {
    glColor4f(0.3f, 0.9f, 0.1f, 0.5f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float red[4] = {1, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, red);
    glEnable(GL_FOG);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
}

TEST(FrameStart, AFrameDrawsTheSameAfterAnotherSceneAndADirtiedDevice) {
    const std::string archivePath = showArchive();
    if (archivePath.empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    ZipFileSystem archive(archivePath);
    // A moment of each scene where most of its drawing shows: the torus stack
    // under the flash burst, the fan's ribbons, the blob grown, the tower
    // under the closing flashes.
    const struct {
        int scene;
        float time;
    } moments[] = {{torusStackScene, 21.0f},
                   {objectFanScene, 40.0f},
                   {blobScene, 10.6f},
                   {segmentTowerScene, 90.0f}};
    HarnessOptions options;
    options.width = width;
    options.height = height;
    ASSERT_TRUE(runInEngine(
        [&](Engine& engine) {
            resetImageBudget();
            FileSystem* before = currentFileSystem();
            setCurrentFileSystem(&archive);
            ShowCast cast;
            std::srand(1);
            cast.create(engine);
            setCurrentFileSystem(before);
            engine.keepDeviceState();
            auto frame = [&](int scene, float time, ShowCamera& camera) {
                ShowCast::Shot shot;
                shot.time = time;
                shot.dt = step;
                shot.scene = scene;
                shot.cameraMode = wideSwayCamera;
                shot.beat = 0.7f;
                shot.flashes = true;
                engine.setRenderTarget(nullptr);
                cast.startFrame(engine);
                ShowCast::resetFrameState(engine);
                cast.drawFrame(engine, camera, shot);
                return readPixels(0, 0, width, height);
            };
            for (size_t i = 0; i < std::size(moments); ++i) {
                SCOPED_TRACE(ShowCast::sceneName(moments[i].scene));
                const auto& moment = moments[i];
                const auto& other = moments[(i + 1) % std::size(moments)];
                const ShowCast::State state = cast.saveState();
                RandomState random;
                random.save();
                ShowCamera camera;
                const std::vector<uint32_t> clean = frame(moment.scene, moment.time, camera);

                cast.restoreState(state);
                random.restore();
                ShowCamera otherCamera;
                frame(other.scene, other.time, otherCamera);
                dirtyTheDevice();
                cast.restoreState(state);
                random.restore();
                camera = ShowCamera();
                EXPECT_TRUE(frame(moment.scene, moment.time, camera) == clean);
            }
            engine.releaseDeviceState();
            cast.destroy();
        },
        options));
    resetImageBudget();
}

// A fault planted on purpose: the count of its draws is a member of its own,
// outside its state value (only a mutable member can be, the hooks being
// const), and it moves the picture.
struct NoState {};
class DriftingEffect final : public StatefulEffect<NoState> {
public:
    void init(Engine* engine) override { this->engine = engine; }

private:
    void render(const NoState&) const override {
        ++draws;
        Vertex v[3] = {};
        const float x = static_cast<float>(draws % 50) - 25;
        for (int i = 0; i < 3; ++i) {
            v[i].x = x + (i == 1 ? 40.0f : 0.0f);
            v[i].y = i == 2 ? 40.0f : 0.0f;
            v[i].z = 200;
            v[i].colour = 0xFFFFFFFFu;
        }
        engine->setTexture(nullptr);
        engine->setRenderState(RenderState::culling, RenderState::cullOff);
        engine->drawTriangle(v);
    }
    mutable int draws = 0;
};

TEST(CastWalk, FindsAnEffectThatChangesAMemberOutsideItsState) {
    const std::vector<ShowCast::Member> members = {ShowCast::member<DriftingEffect>("drifting", 0)};
    HarnessOptions options;
    options.width = width;
    options.height = height;
    std::vector<std::string> failures;
    ASSERT_TRUE(runInEngine(
        [&](Engine& engine) {
            ShowCast cast(members);
            cast.create(engine);
            engine.keepDeviceState();
            Walk walk(engine, cast, false);
            failures = walk.member(0, ripplesTime, 7);
            engine.releaseDeviceState();
            cast.destroy();
        },
        options));
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.front().find("the frame drawn from its saved state differs"),
              std::string::npos)
        << failures.front();
}

}  // namespace
