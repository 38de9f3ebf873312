// The show's volume keys through the engine's input: they change what is
// heard and nothing the music moves in the picture, since the beat is read
// from the music before the volume.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clock/SteppedClock.h"
#include "demo/Demo.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string dataDir = DOZIVI_DATA_DIR;
constexpr int fps = 30;

// What a run of the show gave: the beat in every frame, the loudness (root
// mean square) of the music each frame added, and the volume at the end.
struct Played {
    std::vector<float> beats;
    std::vector<double> loudness;
    int volume = -1;
    bool muted = true;
};

// The stepped show from 30 s for 90 frames, with keys going down after the
// frames the map names (counted from 1): they act before the next frame.
class KeyedShow : public Demo {
public:
    KeyedShow(std::map<int, std::vector<SDLKey>> keys, Played& played)
        : keys(std::move(keys)), played(played) {}
    void onUpdate(float dt) override {
        Demo::onUpdate(dt);
        played.beats.push_back(show().now.beat.beat);
        const int frame = static_cast<int>(played.beats.size());
        for (SDLKey key : keys[frame]) {
            SDL_Event event = {};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        }
        if (frame == 90) quit();
    }

private:
    std::map<int, std::vector<SDLKey>> keys;
    Played& played;
};

Played playShow(std::map<int, std::vector<SDLKey>> keys) {
    TemporaryFolder folder;
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(dataDir + "/" + name, folder.file(name));
    folder.write("demo.xml",
                 "<demo><init><screen x=\"64\" y=\"48\" fullscreen=\"false\" vsync=\"false\"/>"
                 "</init><stuff start=\"30\"><effect num=\"3\" cam=\"1\"/></stuff></demo>");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    Played played;
    {
        KeyedShow show(std::move(keys), played);
        EXPECT_TRUE(show.isConfigured());
        show.setOffscreen(true);
        // Each frame after the first mixes the music up to its time.
        show.setClock(std::make_unique<SteppedClock>(fps, [&](const int16_t* samples, int count) {
            double sum = 0;
            for (int i = 0; i < 2 * count; ++i) sum += double(samples[i]) * samples[i];
            played.loudness.push_back(count > 0 ? std::sqrt(sum / (2.0 * count)) : 0);
        }));
        show.run(64, 48, false, "show volume test", false, true);
        played.volume = show.getVolume();
        played.muted = show.isMuted();
    }
    fs::current_path(previous);
    return played;
}

TEST(ShowVolume, KeysChangeWhatIsHeardButNotTheBeat) {
    const Played plain = playShow({});
    // Five presses of minus (50 %), the keypad's plus (60 %), M (muted), the
    // main keyboard's plus with Shift, which SDL reports as equals (70 %,
    // unmuted).
    const Played keyed = playShow({{10, {SDLK_MINUS, SDLK_MINUS, SDLK_MINUS, SDLK_MINUS}},
                                   {11, {SDLK_MINUS}},
                                   {30, {SDLK_KP_PLUS}},
                                   {50, {SDLK_m}},
                                   {70, {SDLK_EQUALS}}});
    EXPECT_EQ(plain.volume, 100);
    EXPECT_EQ(keyed.volume, 70);
    EXPECT_FALSE(keyed.muted);
    ASSERT_EQ(plain.beats.size(), 90u);
    EXPECT_EQ(keyed.beats, plain.beats);
    ASSERT_EQ(plain.loudness.size(), 89u);
    ASSERT_EQ(keyed.loudness.size(), plain.loudness.size());

    // The amplitude follows the square of the percentage. Keys pressed after
    // frame n change the music frame n + 1 mixes, the (n - 1)th measured.
    const struct {
        int from, to;
        double factor;
    } stretches[] = {{0, 9, 1.0}, {10, 29, 0.25}, {29, 49, 0.36}, {49, 69, 0.0}, {69, 89, 0.49}};
    for (const auto& stretch : stretches) {
        for (int frame = stretch.from; frame < stretch.to; ++frame) {
            SCOPED_TRACE("sound of frame " + std::to_string(frame));
            const double heard = plain.loudness[static_cast<size_t>(frame)];
            EXPECT_GT(heard, 100.0);
            EXPECT_NEAR(keyed.loudness[static_cast<size_t>(frame)], stretch.factor * heard,
                        1.0 + 0.001 * heard);
        }
    }
}

}  // namespace
