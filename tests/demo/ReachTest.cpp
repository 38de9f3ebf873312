// The show brought to a moment against the reference run: the show stepped
// at 60 frames a second from 0 s and drawn in full. For a table of frames on
// both sides of every switch of the timeline, in the flash stretches and at
// the ends, reaching the frame (forwards and backwards, and there and back
// again) draws it byte for byte as the reference run drew it; so does
// starting the show there. Off-screen at a small size, mono and stereo.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clock/RealTimeClock.h"
#include "clock/SteppedClock.h"
#include "demo/Demo.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int shotWidth = 96;
constexpr int shotHeight = 72;
const std::string dataDir = DOZIVI_DATA_DIR;

using Pixels = std::vector<uint32_t>;

// A press of `key` in SDL's event queue, read by the next frame.
void pressKey(SDLKey key, bool shift = false) {
    for (const bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        SDL_PushEvent(&event);
    }
}

// A folder with the built archive and music and a demo.xml of our own, made
// the working directory for as long as it lives.
class ShowFolder {
public:
    explicit ShowFolder(bool stereo) : previous(fs::current_path()) {
        for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
            fs::create_symlink(dataDir + "/" + name, folder.file(name));
        const std::string stereoElement =
            stereo ? "<stereo focallength=\"40\" left=\"red\" right=\"cyan\"/>" : "";
        folder.write("demo.xml", "<demo><init><screen x=\"" + std::to_string(shotWidth) +
                                     "\" y=\"" + std::to_string(shotHeight) +
                                     "\" fullscreen=\"false\" vsync=\"false\">" + stereoElement +
                                     "</screen></init><stuff start=\"0\"><effect num=\"3\" "
                                     "cam=\"1\"/></stuff></demo>");
        fs::current_path(folder.path());
    }
    ~ShowFolder() { fs::current_path(previous); }

private:
    TemporaryFolder folder;
    fs::path previous;
};

// The show stepped at 60 frames a second off-screen (or on another clock).
// Before each of its frames `before` runs with the number of frames drawn so
// far; the picture of frame d is kept under keyOf(d) when that is not
// negative, and the demo time of every frame in `times`.
class SteppedShow : public Demo {
public:
    explicit SteppedShow(std::unique_ptr<ShowClock> clock =
                             std::make_unique<SteppedClock>(timeline::beatFrameRate)) {
        setOffscreen(true);
        setClock(std::move(clock));
    }
    void onInit() override {
        Demo::onInit();
        if (afterInit) afterInit();
    }
    void onUpdate(float dt) override {
        if (before) before(drawn);
        Demo::onUpdate(dt);
        if (quitRequested) return;
        times.push_back(demoTime());
        const int64_t key = keyOf ? keyOf(drawn) : -1;
        if (key >= 0) pictures[key] = readPixels(0, 0, shotWidth, shotHeight);
        if (++drawn >= frames) quit();
    }
    void play() { run(shotWidth, shotHeight, false, "reach test", false, true); }

    std::function<void()> afterInit;
    std::function<void(int drawn)> before;
    std::function<int64_t(int drawn)> keyOf;
    std::map<int64_t, Pixels> pictures;
    std::vector<float> times;
    int drawn = 0;
    int frames = 1;  // how many to draw
};

// The frames in `wanted` of the reference run, drawn in full from 0 s.
std::map<int64_t, Pixels> referenceFrames(bool stereo, const std::set<int64_t>& wanted) {
    ShowFolder folder(stereo);
    std::srand(1);  // the state a fresh process starts from
    SteppedShow show;
    EXPECT_TRUE(show.isConfigured());
    show.frames = static_cast<int>(*wanted.rbegin()) + 1;
    show.keyOf = [&](int drawn) { return wanted.count(drawn) ? int64_t(drawn) : int64_t(-1); };
    show.play();
    return show.pictures;
}

// One run that reaches each frame of `targets` in turn, in that order.
std::vector<Pixels> reachedFrames(bool stereo, const std::vector<int64_t>& targets) {
    ShowFolder folder(stereo);
    std::srand(1);
    SteppedShow show;
    EXPECT_TRUE(show.isConfigured());
    show.frames = static_cast<int>(targets.size());
    show.before = [&](int drawn) { show.reachFrame(targets[static_cast<size_t>(drawn)]); };
    show.keyOf = [](int drawn) { return int64_t(drawn); };
    show.play();
    std::vector<Pixels> pictures;
    for (const auto& [index, pixels] : show.pictures) pictures.push_back(pixels);
    return pictures;
}

// The first frame of the show started at `frame`.
Pixels startedAt(bool stereo, int64_t frame) {
    ShowFolder folder(stereo);
    std::srand(1);
    SteppedShow show;
    show.startAtFrame(frame);
    show.keyOf = [](int) { return int64_t(0); };
    show.play();
    return show.pictures[0];
}

int differing(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return count;
}

// Reaches `targets` in one run and starts the show at each of `starts`,
// against one reference run.
void expectTheReferenceRun(bool stereo, const std::vector<int64_t>& targets,
                           const std::vector<int64_t>& starts) {
    std::set<int64_t> wanted(targets.begin(), targets.end());
    wanted.insert(starts.begin(), starts.end());
    const std::map<int64_t, Pixels> reference = referenceFrames(stereo, wanted);
    const std::vector<Pixels> reached = reachedFrames(stereo, targets);
    ASSERT_EQ(reached.size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE("reach number " + std::to_string(i) + ", frame " + std::to_string(targets[i]));
        const Pixels& expected = reference.at(targets[i]);
        ASSERT_EQ(expected.size(), static_cast<size_t>(shotWidth * shotHeight));
        EXPECT_EQ(differing(reached[i], expected), 0);
    }
    for (int64_t start : starts) {
        SCOPED_TRACE("started at frame " + std::to_string(start));
        EXPECT_EQ(differing(startedAt(stereo, start), reference.at(start)), 0);
    }
    // Each target's picture is its own: the table is no run of equal frames.
    std::set<Pixels> distinct;
    for (const auto& [frame, pixels] : reference) distinct.insert(pixels);
    EXPECT_GT(distinct.size(), reference.size() * 3 / 4);
}

bool haveData() {
    return fs::exists(dataDir + "/vorsel.zip") && fs::exists(dataDir + "/tulvo3.mp3");
}

// Frames of the reference run at 60 frames a second, frame k at k / 60 s:
// 661 and 662 lie on either side of 11.03 s, 1439 and 1440 of 23.994 s, 4080
// (68 s exactly) and 4081 of 68 s (4081 is the capture frame), 4920 (82 s)
// and 4921 of 82 s; 1260 is 21 s and 1291 just after, in and after the first
// stretch of image flashes; 3600 (60 s), 4950, 5100 (85 s), 5700 (95 s) and
// 5880 (98 s) are in and after the others; 830 has the torus stack's streaks
// and flicker, 2400 the fan's ribbons and 2910 their end, 1790 and 3012 the
// fan's text flashes; 5970, at 99.5 s, is the last frame. Starts: 1300
// (21.67 s) and 4500 (75 s).
TEST(Reach, EveryFrameOfTheTableIsTheReferenceRunsMono) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    // Forwards and backwards, and a few there and back again.
    expectTheReferenceRun(false, {662,  661,  1440, 1439, 830,  4080, 4079, 4081, 4920, 4921,
                                  4919, 1260, 1291, 5100, 3600, 5700, 2400, 0,    5970, 4920,
                                  662,  4081, 1790, 3012, 2910, 4950, 5880, 1291, 4079},
                          {1300, 4500});
}

TEST(Reach, EveryFrameOfTheTableIsTheReferenceRunsStereo) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    expectTheReferenceRun(true, {830, 2400, 1260, 662, 2400, 1440}, {1291});
}

// A moment asked for lands on the reference run's frame nearest to it, from
// the start and through the keys alike: started at each moment of the table,
// the first frame is the frame expected; five seconds on and back with the
// keys, and the other keys' moments, land on their frames exactly.
TEST(Reach, EveryMomentLandsOnItsNearestFrame) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    const struct {
        float moment;
        int64_t frame;
    } moments[] = {{75.0f, 4500}, {81.5f, 4890},  {94.5f, 5670},
                   {94.0f, 5640}, {60.01f, 3601}, {0.0166667f, 1}};
    for (const auto& m : moments) {
        SCOPED_TRACE("start at " + std::to_string(m.moment));
        ShowFolder folder(false);
        std::srand(1);
        SteppedShow show;
        ASSERT_TRUE(show.isConfigured());
        EXPECT_EQ(show.lastFrame(), 5970);
        show.setStart(m.moment);
        show.play();
        ASSERT_EQ(show.times.size(), 1u);
        EXPECT_EQ(show.times[0], show.frameTime(m.frame));
        EXPECT_EQ(show.times[0], static_cast<float>(m.frame / 60.0));
    }

    // Development mode's keys from 81.5 s, one a frame: each acts in the frame
    // after its press, which shows the frame it names.
    ShowFolder folder(false);
    std::srand(1);
    SteppedShow show;
    ASSERT_TRUE(show.isConfigured());
    show.setDevelopmentMode(true);
    show.setStart(81.5f);
    const struct {
        SDLKey key;
        bool shift;
        int64_t frame;
    } keys[] = {
        {SDLK_RIGHT, true, 5190},     {SDLK_LEFT, true, 4890},    {SDLK_END, false, 5670},
        {SDLK_SPACE, false, 5670},    {SDLK_RIGHT, false, 5671},  {SDLK_LEFT, false, 5670},
        {SDLK_LEFT, true, 5370},      {SDLK_PAGEUP, false, 4921}, {SDLK_PAGEUP, false, 4081},
        {SDLK_PAGEDOWN, false, 4921}, {SDLK_HOME, false, 0},      {SDLK_RIGHT, true, 300},
    };
    constexpr int keyCount = sizeof keys / sizeof keys[0];
    show.afterInit = [] { pressKey(SDLK_h); };  // the figures off
    show.before = [&](int drawn) {
        if (drawn < keyCount) pressKey(keys[drawn].key, keys[drawn].shift);
    };
    show.frames = keyCount + 1;
    show.play();
    ASSERT_EQ(show.times.size(), static_cast<size_t>(show.frames));
    EXPECT_EQ(show.times[0], 81.5f);
    for (int i = 0; i < keyCount; ++i)
        EXPECT_EQ(show.times[static_cast<size_t>(i + 1)], show.frameTime(keys[i].frame))
            << "key " << i + 1;
}

// In real time, on a wall clock that moves 1/60 s a frame and 0.4 s in every
// jump (a slow reach, planted): a loop of two seconds in development mode and
// the show looping from 97.5 s each play three passes, and every pass starts
// on the in point and goes on from it a frame at a time, as the first did.
TEST(Reach, ALoopInRealTimePlaysEachPassFromItsInPointWhateverTheJumpTook) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    for (const bool development : {true, false}) {
        SCOPED_TRACE(development ? "the loop of development mode" : "the looping show");
        ShowFolder folder(false);
        std::srand(1);
        double wall = 1000;
        class SlowJumps : public SteppedShow {
        public:
            explicit SlowJumps(double& wall)
                : SteppedShow(std::make_unique<RealTimeClock>([&wall] { return wall; })),
                  wall(wall) {}
            void onUpdate(float dt) override {
                wall += 1.0 / 60;
                SteppedShow::onUpdate(dt);
            }
            void reachFrame(int64_t frame) override {
                wall += 0.4;
                SteppedShow::reachFrame(frame);
            }
            double& wall;
        } show(wall);
        ASSERT_TRUE(show.isConfigured());
        constexpr int pass = 121;  // two seconds of frames, both ends included
        float in = 0;
        if (development) {
            show.setDevelopmentMode(true);
            show.setStart(82.0f);
            in = 82.0f;
            show.afterInit = [] {
                pressKey(SDLK_i);
                pressKey(SDLK_h);
            };
            show.before = [&](int drawn) {
                if (drawn + 1 == pass) pressKey(SDLK_o);
                if (drawn + 1 == pass + 1) pressKey(SDLK_l);
            };
        } else {
            show.setStart(97.5f);
            show.setLooping(true);
            in = 97.5f;
        }
        show.frames = 4 * pass + 10;
        show.play();
        ASSERT_EQ(show.times.size(), static_cast<size_t>(show.frames));
        int passes = 0;
        for (size_t i = 1; i + pass <= show.times.size(); ++i) {
            if (show.times[i] != in) continue;
            ++passes;
            for (int k = 0; k < pass; ++k)
                ASSERT_NEAR(show.times[i + static_cast<size_t>(k)], in + k / 60.0, 1e-4)
                    << "frame " << k << " of the pass from frame " << i;
        }
        EXPECT_GE(passes, 3);
    }
}

// Development mode, stepped: I at 81.99 s, O two seconds later, then L. The
// loop's three passes draw the same frames, which are the frames the show
// drew the first time through (keys go through the engine's key reading).
TEST(Reach, ALoopOfTwoSecondsPlaysTheSameFramesEachPass) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    ShowFolder folder(false);
    std::srand(1);
    SteppedShow show;
    ASSERT_TRUE(show.isConfigured());
    show.setDevelopmentMode(true);
    show.startAtFrame(4919);
    // The engine reads the presses at the start of a frame, where the frame
    // just drawn is the show's moment; `before` runs in a frame and presses
    // the keys of the next. Drawn frames 0 to 120 are the reference run's
    // 4919 to 5039: I in the first, O after the last, L one frame later.
    constexpr int pass = 121;
    show.afterInit = [] {
        pressKey(SDLK_i);  // the loop's in
        pressKey(SDLK_h);  // the figures off
    };
    show.before = [&](int drawn) {
        if (drawn + 1 == pass) pressKey(SDLK_o);
        if (drawn + 1 == pass + 1) pressKey(SDLK_l);
    };
    show.keyOf = [](int drawn) { return int64_t(drawn); };
    // The first time through, the frame after it, then three passes.
    show.frames = pass + 1 + 3 * pass;
    show.play();
    ASSERT_EQ(show.pictures.size(), static_cast<size_t>(show.frames));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("pass " + std::to_string(round + 1));
        int differ = 0;
        for (int i = 0; i < pass; ++i)
            differ += differing(show.pictures[pass + 1 + round * pass + i], show.pictures[i]) != 0;
        EXPECT_EQ(differ, 0) << "frames unlike the first time through";
    }
    EXPECT_GT(differing(show.pictures[0], show.pictures[pass - 1]), shotWidth * shotHeight / 10)
        << "the stretch moves";
}

// Looping, stepped from 95 s: at the end the show starts again there, and
// each of three passes draws the frames the first drew.
TEST(Reach, LoopingTheShowDrawsTheSameFramesEachPass) {
    if (!haveData()) GTEST_SKIP() << "no show data in " << dataDir;
    ShowFolder folder(false);
    std::srand(1);
    SteppedShow show;
    ASSERT_TRUE(show.isConfigured());
    show.setStart(95.0f);
    show.setLooping(true);
    const int pass = static_cast<int>(show.lastFrame() - show.frameAt(95.0) + 1);
    ASSERT_GT(pass, 30);
    show.keyOf = [](int drawn) { return int64_t(drawn); };
    show.frames = 3 * pass;
    show.play();
    ASSERT_EQ(show.pictures.size(), static_cast<size_t>(show.frames)) << "the show went on";
    EXPECT_EQ(show.passesEnded(), 2);
    for (int round = 1; round < 3; ++round) {
        SCOPED_TRACE("pass " + std::to_string(round + 1));
        int differ = 0;
        for (int i = 0; i < pass; ++i)
            differ += differing(show.pictures[round * pass + i], show.pictures[i]) != 0;
        EXPECT_EQ(differ, 0) << "frames unlike the first pass";
    }
    EXPECT_GT(differing(show.pictures[0], show.pictures[pass / 2]), shotWidth * shotHeight / 10)
        << "the pass moves";
}

}  // namespace
