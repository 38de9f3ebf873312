// Sync tracks: a key's interpolation against the four formulas, the look of a
// moment from the tracks (clamped, the constants where no keys are), and the
// tracks file written, read back equal and refused in one line when hostile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo/LookTracks.h"
#include "demo/LookValues.h"
#include "demo/Track.h"
#include "resources/FileData.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Reads `text` as a tracks file into `tracks`.
bool readText(LookTracks& tracks, const std::string& text, std::string& problem) {
    const FileData file("tracks.rocket", text.data(), static_cast<uint32_t>(text.size()));
    return tracks.read(file, problem);
}

// A tracks file of one FOG track with `keys` (key elements), at 1200 rows a
// minute: 20 rows a second.
std::string fogFile(const std::string& keys, const std::string& rows = "2000") {
    return "<sync rows=\"" + rows + "\" rowsPerMinute=\"1200\"><tracks><track name=\"FOG\">" +
           keys + "</track></tracks></sync>";
}

// Runs `body` with the folder as the working directory, where the show reads
// its files by name; answers what it wrote on standard error.
template <typename Body>
std::string inFolder(const TemporaryFolder& folder, Body body) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.path().c_str()) != 0) return "no folder";
    testing::internal::CaptureStderr();
    body();
    const std::string errors = testing::internal::GetCapturedStderr();
    if (chdir(previous) != 0) return "cannot go back";
    return errors;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(Track, EachInterpolationFollowsItsFormulaBetweenTwoKeys) {
    // From 2 at row 10 to 6 at row 20; t is how far along (0 to 1).
    const struct {
        Interpolation how;
        double (*ease)(double t);
    } kinds[] = {
        {Interpolation::step, [](double) { return 0.0; }},
        {Interpolation::linear, [](double t) { return t; }},
        {Interpolation::smooth, [](double t) { return t * t * (3 - 2 * t); }},
        {Interpolation::ramp, [](double t) { return t * t; }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(interpolationName(kind.how));
        Track track;
        track.setKey({20, 6, Interpolation::linear});  // out of order: put in its place
        track.setKey({10, 2, kind.how});
        const struct {
            double row;
            double value;
        } rows[] = {
            {-5, 2},  // before the first key: its value
            {0, 2},
            {10, 2},
            {12.5, 2 + 4 * kind.ease(0.25)},
            {15, 2 + 4 * kind.ease(0.5)},
            {19.75, 2 + 4 * kind.ease(0.975)},
            {20, 6},  // on the second key: its value, even after a step
            {1e6, 6},
        };
        for (const auto& row : rows) EXPECT_DOUBLE_EQ(track.valueAt(row.row), row.value) << row.row;
    }
    // The numbers themselves, so the formulas above are not only restated.
    Track smooth;
    smooth.setKey({0, 0, Interpolation::smooth});
    smooth.setKey({4, 1, Interpolation::step});
    EXPECT_DOUBLE_EQ(smooth.valueAt(1), 0.15625);
    EXPECT_DOUBLE_EQ(smooth.valueAt(2), 0.5);
    Track ramp;
    ramp.setKey({0, 0, Interpolation::ramp});
    ramp.setKey({4, 1, Interpolation::step});
    EXPECT_DOUBLE_EQ(ramp.valueAt(1), 0.0625);
}

TEST(Track, KeysStaySortedAndOneARowAndEdgesHold) {
    Track track;
    EXPECT_TRUE(track.empty());
    EXPECT_EQ(track.valueAt(3), 0);
    track.setKey({5, 1, Interpolation::linear});
    EXPECT_EQ(track.valueAt(-1), 1);
    EXPECT_EQ(track.valueAt(99), 1) << "one key holds everywhere";
    track.setKey({0, 3, Interpolation::linear});
    track.setKey({9, 7, Interpolation::step});
    track.setKey({5, 2, Interpolation::step});  // replaces the key on row 5
    ASSERT_EQ(track.keys().size(), 3u);
    EXPECT_EQ(track.keys()[0].row, 0);
    EXPECT_EQ(track.keys()[1].value, 2);
    EXPECT_EQ(track.keys()[2].row, 9);
    EXPECT_EQ(track.valueAt(8.99), 2) << "a step holds to the next key";
    ASSERT_NE(track.keyAt(9), nullptr);
    EXPECT_EQ(track.keyAt(4), nullptr);
    EXPECT_FALSE(track.deleteKey(4));
    EXPECT_TRUE(track.deleteKey(5));
    EXPECT_DOUBLE_EQ(track.valueAt(4.5), 5) << "linear from 3 at 0 to 7 at 9";

    Interpolation named = Interpolation::step;
    EXPECT_TRUE(interpolationNamed("SMOOTH", named));
    EXPECT_EQ(named, Interpolation::smooth);
    EXPECT_FALSE(interpolationNamed("cubic", named));
}

TEST(LookTracks, WithoutKeysTheLookIsTheConstantsAtEveryMoment) {
    LookValues constants;
    std::string problem;
    ASSERT_TRUE(constants.set("FOG", "12", problem));
    ASSERT_TRUE(constants.set("SWAY", "150", problem));
    LookTracks tracks(constants);
    EXPECT_FALSE(tracks.hasKeys());
    for (double seconds : {0.0, 57.3, 99.5}) {
        const Look look = tracks.at(seconds);
        for (const LookValues::Entry& entry : LookValues::entries())
            EXPECT_EQ(look.*entry.member, constants.look().*entry.member) << entry.name;
    }
}

TEST(LookTracks, KeysDecideTheirValueClampedAndTheRestStayConstant) {
    LookValues constants;
    std::string problem;
    ASSERT_TRUE(constants.set("FOG", "12", problem));
    ASSERT_TRUE(constants.set("SWAY", "150", problem));
    LookTracks tracks(constants);
    ASSERT_TRUE(readText(tracks, fogFile(R"(<key row="1120" value="0" interpolation="2"/>
        <key row="1160" value="30" interpolation="1"/>
        <key row="1200" value="90" interpolation="0"/>)"),
                         problem))
        << problem;
    EXPECT_EQ(tracks.rowsPerMinute(), 1200);
    EXPECT_EQ(tracks.rowAt(56), 1120);
    EXPECT_EQ(tracks.nearestRow(57.52), 1150);

    const int fog = LookTracks::indexOf("FOG");
    const struct {
        double seconds;
        double fog;  // thousandths
    } moments[] = {
        {10, 0},     // before the first key: its value, not the constant 12
        {56, 0},     // rolling in over 56 to 58 s, eased
        {57, 15},    // halfway
        {58, 30},    // then straight on to 90, which the range holds at 50
        {59, 50},    // 60 clamped
        {58.5, 45},  // unclamped
        {99, 50},    // after the last key: its value, clamped
    };
    for (const auto& moment : moments) {
        EXPECT_NEAR(tracks.valueAt(fog, moment.seconds), moment.fog, 1e-9) << moment.seconds;
        const Look look = tracks.at(moment.seconds);
        EXPECT_FLOAT_EQ(look.fog, static_cast<float>(moment.fog) / 1000) << moment.seconds;
        EXPECT_EQ(look.sway, 1.5f) << "a track without keys keeps the constant";
    }
    EXPECT_NEAR(tracks.valueAt(fog, 56.5), 30 * 0.15625, 1e-9);
    EXPECT_EQ(tracks.valueAt(LookTracks::indexOf("SWAY"), 56.5), 150);
}

TEST(LookTracks, TheFileReadsBackEqualAndIsWrittenWhole) {
    TemporaryFolder folder;
    const LookValues constants;
    LookTracks tracks(constants);
    // Values no short decimal holds, and every interpolation.
    tracks.setKey(LookTracks::indexOf("FOG"), {1120, 0.1f, Interpolation::smooth});
    tracks.setKey(LookTracks::indexOf("FOG"), {1180, 37.333333f, Interpolation::linear});
    tracks.setKey(LookTracks::indexOf("FLASHES"), {0, 1e-7f, Interpolation::ramp});
    tracks.setKey(LookTracks::indexOf("FLASHES"), {2000, -3.5f, Interpolation::step});
    const std::string name = LookTracks::fileName;
    const std::string path = folder.file(name);
    ASSERT_TRUE(tracks.save(path));
    EXPECT_EQ(readFileText(path), tracks.text());

    LookTracks back(constants);
    EXPECT_EQ(inFolder(folder, [&] { back.load(name); }), "");
    for (int i = 0; i < LookTracks::count(); ++i)
        EXPECT_TRUE(back.track(i) == tracks.track(i)) << LookTracks::nameOf(i);
    EXPECT_EQ(back.rowsPerMinute(), tracks.rowsPerMinute());
    EXPECT_TRUE(back.fromFile());
    // Saved again, the same bytes; no temporary file is left beside it.
    ASSERT_TRUE(back.save(path));
    EXPECT_EQ(readFileText(path), tracks.text());
    EXPECT_TRUE(folder.run("test $(ls -A | wc -l) = 1"));

    // A link at the name is left as it is, and so is what it points at.
    folder.write("elsewhere.txt", std::string("mine"));
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink("elsewhere.txt", path.c_str()), 0);
    bool saved = true;
    const std::string said = inFolder(folder, [&] { saved = tracks.save(name); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_EQ(readFileText(folder.file("elsewhere.txt")), "mine");
}

TEST(LookTracks, TheMusicsRateCountsTheRowsUnlessTheFileGivesItsOwn) {
    const LookValues constants;
    LookTracks tracks(constants);
    tracks.setMusicRate(1178.02);
    EXPECT_EQ(tracks.rowsPerMinute(), 1178.02);
    std::string problem;
    ASSERT_TRUE(readText(tracks, R"(<sync rows="10"><tracks/></sync>)", problem)) << problem;
    EXPECT_EQ(tracks.rowsPerMinute(), 1178.02) << "the editor's own file has no rate";
    ASSERT_TRUE(readText(tracks, fogFile(""), problem)) << problem;
    EXPECT_EQ(tracks.rowsPerMinute(), 1200);
    tracks.setMusicRate(1000);
    EXPECT_EQ(tracks.rowsPerMinute(), 1200) << "the file's rate stays";
}

// Each hostile file: refused in one line naming the file and what is wrong;
// at start the show has no keys, on reload the keys it had stay.
TEST(LookTracks, HostileFilesAreRefusedInOneLineAndChangeNothing) {
    const std::string key = R"(<key row="10" value="1" interpolation="1"/>)";
    const struct {
        const char* what;
        std::string text;
        const char* said;  // part of the line
    } rows[] = {
        {"not XML", "\x01\x02 binary", "\"tracks.rocket\""},
        {"another root", "<look><variables/></look>", "not <sync>"},
        {"cut short", fogFile(key).substr(0, fogFile(key).size() - 9), "ends before </sync>"},
        {"no rows", "<sync><tracks/></sync>", "no \"rows\""},
        {"negative rows", fogFile(key, "-1"), "rows=\"-1\""},
        {"huge rows", fogFile(key, "99999999999999"), "rows=\"99999999999999\""},
        {"no tracks", "<sync rows=\"4\"></sync>", "no <tracks>"},
        {"a track without a name", "<sync rows=\"4\"><tracks><track/></tracks></sync>",
         "no \"name\""},
        {"an unknown track", "<sync rows=\"4\"><tracks><track name=\"fog\"/></tracks></sync>",
         "\"fog\", which is no look value"},
        {"a track twice",
         "<sync rows=\"4\"><tracks><track name=\"FOG\"/><track name=\"FOG\"/></tracks></sync>",
         "FOG twice"},
        {"a key without a row", fogFile(R"(<key value="1" interpolation="1"/>)"), "no \"row\""},
        {"a key without a value", fogFile(R"(<key row="1" interpolation="1"/>)"), "no \"value\""},
        {"a key without interpolation", fogFile(R"(<key row="1" value="1"/>)"),
         "no \"interpolation\""},
        {"rows out of order", fogFile(key + R"(<key row="9" value="1" interpolation="1"/>)"),
         "row 9 after one on row 10"},
        {"a row twice", fogFile(key + key), "row 10 twice"},
        {"a row past the count", fogFile(key, "10"), "past its 10 rows"},
        {"a row that is no number", fogFile(R"(<key row="1.5" value="1" interpolation="1"/>)"),
         "row=\"1.5\""},
        {"an unknown interpolation", fogFile(R"(<key row="1" value="1" interpolation="4"/>)"),
         "interpolation=\"4\""},
        {"interpolation by name", fogFile(R"(<key row="1" value="1" interpolation="linear"/>)"),
         "interpolation=\"linear\""},
        {"a NaN value", fogFile(R"(<key row="1" value="nan" interpolation="1"/>)"),
         "value=\"nan\", which is not a finite number"},
        {"an infinite value", fogFile(R"(<key row="1" value="inf" interpolation="1"/>)"),
         "value=\"inf\""},
        {"a value past a float", fogFile(R"(<key row="1" value="1e39" interpolation="1"/>)"),
         "value=\"1e39\""},
        {"a hexadecimal value", fogFile(R"(<key row="1" value="0x10" interpolation="1"/>)"),
         "value=\"0x10\""},
        {"a zero rate", "<sync rows=\"4\" rowsPerMinute=\"0\"><tracks/></sync>",
         "rowsPerMinute=\"0\""},
        {"a NaN rate", "<sync rows=\"4\" rowsPerMinute=\"nan\"><tracks/></sync>",
         "rowsPerMinute=\"nan\""},
        {"over a megabyte", fogFile(std::string(LookTracks::maxFileBytes, ' ')), "tracks.rocket"},
    };
    TemporaryFolder folder;
    const std::string name = LookTracks::fileName;
    const LookValues constants;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        folder.write(name, row.text);

        LookTracks fresh(constants);
        std::string said = inFolder(folder, [&] { fresh.load(name); });
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_EQ(said.rfind("tracks: \"tracks.rocket\" ", 0), 0u) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_NE(said.find("the show uses no tracks"), std::string::npos) << said;
        EXPECT_FALSE(fresh.hasKeys());

        LookTracks keyed(constants);
        keyed.setKey(0, {3, 50, Interpolation::step});
        const Track before = keyed.track(0);
        bool reloaded = true;
        said = inFolder(folder, [&] { reloaded = keyed.reload(name); });
        EXPECT_FALSE(reloaded);
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_NE(said.find("the tracks stay as they were"), std::string::npos) << said;
        EXPECT_TRUE(keyed.track(0) == before);
    }

    // No file at all is no keys, without a word.
    ASSERT_EQ(unlink(folder.file(name).c_str()), 0);
    LookTracks none(constants);
    EXPECT_EQ(inFolder(folder, [&] { none.load(name); }), "");
}

}  // namespace
