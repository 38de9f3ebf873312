// The look values: their defaults are the show's own numbers, what a value may
// be, "look.xml" written and read back, bad files and values refused with one
// line each, and the overlay's document followed without repeating a line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/LookValues.h"
#include "resources/FileData.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Runs `body` with the folder as the working directory, where the show reads
// "look.xml"; answers what it wrote on standard error.
template <typename Body>
std::string inFolder(const TemporaryFolder& folder, Body body) {
    // Holds the working directory so it can be restored afterwards. If the path does not fit in
    // 4096 bytes, getcwd fails and the body never runs.
    char previous[4096];
    // When the folder cannot be entered, the body is skipped and the answer is text that no
    // expected standard error line equals, so the calling test fails on it.
    if (!getcwd(previous, sizeof previous) || chdir(folder.path().c_str()) != 0) return "no folder";
    // Capture starts only after the directory change, so whatever the body writes, and nothing
    // else, is what gets compared.
    testing::internal::CaptureStderr();
    body();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The capture has already ended here. A failed ASSERT inside the body only leaves the lambda,
    // so this step still runs.
    if (chdir(previous) != 0) return "cannot go back";
    return errors;
}

// Counts newline characters, so a message missing its final newline counts one short, and an empty
// text counts 0.
int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::unique_ptr<XmlDocument> parse(const std::string& text) {
    // The text is wrapped as an in-memory file; the size is cast to uint32_t.
    const FileData file("variables.xml", text.data(), static_cast<uint32_t>(text.size()));
    // The returned document is owned by the unique_ptr handed back to the caller.
    return std::unique_ptr<XmlDocument>(parseXmlDocument(&file));
}

TEST(LookValues, DefaultsAreTheShowsOwnNumbers) {
    const LookValues values;
    const Look look = values.look();
    const Look show;  // what the camera and the cast draw with when given no look
    EXPECT_EQ(look.sway, 1.0f);
    EXPECT_EQ(look.cameraBeat, 1.0f);
    EXPECT_EQ(look.zoomBeat, 80.0f);
    EXPECT_EQ(look.fov, 45.0f);
    EXPECT_EQ(look.fog, 0.0f);
    EXPECT_EQ(look.flicker, 1.0f);
    EXPECT_EQ(look.flashes, 1.0f);
    EXPECT_EQ(look.torusDistance, 201.0f);
    for (const LookValues::Entry& entry : LookValues::entries()) {
        SCOPED_TRACE(entry.name);
        // The pointer to member reads the same field from the show's default Look and from the
        // values' Look, so a default that drifts from the show is caught entry by entry.
        EXPECT_EQ(look.*entry.member, show.*entry.member);
        EXPECT_GE(entry.defaultValue, entry.minimum);
        EXPECT_LE(entry.defaultValue, entry.maximum);
    }
}

// The values look.xml lists, in its order, with their ranges: one for every
// member of the Look, none twice.
TEST(LookValues, EveryMemberOfTheLookHasOneEntry) {
    const struct {
        const char* name;
        float minimum, maximum, divisor;
        float Look::*member;
    } expected[] = {
        {"SWAY", 0, 400, 100, &Look::sway},
        {"CAMBEAT", 0, 400, 100, &Look::cameraBeat},
        {"TORUSDIST", 50, 600, 1, &Look::torusDistance},
        {"ZOOMBEAT", 0, 200, 1, &Look::zoomBeat},
        {"FOV", 10, 120, 1, &Look::fov},
        {"FOG", 0, 50, 1000, &Look::fog},
        {"FLICKER", 0, 100, 100, &Look::flicker},
        {"FLASHES", 0, 100, 100, &Look::flashes},
    };
    // With one float per row, adding a float member to the Look without a row here breaks the
    // build. With 8 rows that is 32 bytes for 4-byte floats.
    static_assert(sizeof(Look) == std::size(expected) * sizeof(float),
                  "a member of the Look without a row here");
    const std::vector<LookValues::Entry>& entries = LookValues::entries();
    // This is an ASSERT so that expected[i] below never reads past the table.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].minimum, expected[i].minimum);
        EXPECT_EQ(entries[i].maximum, expected[i].maximum);
        EXPECT_EQ(entries[i].divisor, expected[i].divisor);
        // Compares which member each entry points to, so two entries swapping members is caught.
        EXPECT_TRUE(entries[i].member == expected[i].member);
    }
}

struct Setting {
    const char* name;
    const char* text;
    const char* problem;  // "" when taken
    // This is the scaled value, which is the typed text divided by the entry's divisor. For
    // example, SWAY "150" / 100 gives 1.5 and FOG "2.5" / 1000 gives 0.0025. A refused text leaves
    // the default, such as 1.0 for SWAY.
    float look;           // the Look's member afterwards
};

TEST(LookValues, TakesPlainNumbersWithinTheRangeOnly) {
    const Setting settings[] = {
        {"SWAY", "150", "", 1.5f},
        {"SWAY", "0", "", 0.0f},
        {"SWAY", "400", "", 4.0f},
        {"SWAY", "401", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "-1", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "abc", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "1e2", "is not a number from 0 to 400", 1.0f},
        {"SWAY", " 50", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "5 0", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "", "is not a number from 0 to 400", 1.0f},
        {"SWAY", "nan", "is not a number from 0 to 400", 1.0f},
        {"FOG", "5", "", 0.005f},
        {"FOG", "2.5", "", 0.0025f},
        {"FOV", "9", "is not a number from 10 to 120", 45.0f},
        {"FOV", "60.", "", 60.0f},
        {"FLICKER", "50", "", 0.5f},
        {"FLICKER", "101", "is not a number from 0 to 100", 1.0f},
        {"ZOOMBEAT", "0", "", 0.0f},
        {"sway", "150", "is no look value", 1.0f},
        {"SPEED", "1", "is no look value", 0.0f},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(std::string(setting.name) + " \"" + setting.text + "\"");
        LookValues values;
        std::string problem;
        const bool taken = values.set(setting.name, setting.text, problem);
        // A setting counts as taken exactly when its expected problem is the empty string.
        EXPECT_EQ(taken, *setting.problem == 0);
        EXPECT_EQ(problem, setting.problem);
        // Names that are not entries, such as "sway" and "SPEED", have no member to check, so
        // their look column is never read.
        if (const LookValues::Entry* entry = LookValues::find(setting.name)) {
            EXPECT_FLOAT_EQ(values.look().*entry->member, setting.look);
        }
    }
}

TEST(LookValues, SavedFileReadsBackTheSameValues) {
    TemporaryFolder folder;
    LookValues values;
    std::string problem;
    ASSERT_TRUE(values.set("SWAY", "150", problem));
    ASSERT_TRUE(values.set("FOG", "2.5", problem));
    ASSERT_TRUE(values.set("FLASHES", "0", problem));
    LookValues read;
    const std::string errors = inFolder(folder, [&] {
        // save and load both run with the temporary folder as the working directory, which is what
        // makes the bare name "look.xml" land there.
        ASSERT_TRUE(values.save("look.xml"));
        read.load("look.xml");
    });
    EXPECT_EQ(errors, "");
    // value() answers in the typed units (150 for SWAY), so both the unscaled numbers and the text
    // must survive the round trip.
    for (const LookValues::Entry& entry : LookValues::entries())
        EXPECT_EQ(read.value(entry.name), values.value(entry.name)) << entry.name;
    EXPECT_EQ(read.text(), values.text());
    const std::string text = readFileText(folder.file("look.xml"));
    EXPECT_NE(text.find("<SWAY value=\"150\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<FOG value=\"2.5\"/>"), std::string::npos) << text;
    // FOV was never set but still appears with its default 45, so the saved file lists every entry
    // and not only the changed ones.
    EXPECT_NE(text.find("<FOV value=\"45\"/>"), std::string::npos) << text;
}

struct BadFile {
    const char* what;
    std::string content;
    const char* line;  // the one line on standard error
    // SWAY is in typed units here: 100 is the default 1.0 times its divisor 100.
    float sway;        // SWAY afterwards
    float fov;         // FOV afterwards
};

TEST(LookValues, BadFilesAndValuesAreRefusedWithOneLineEach) {
    // 1536 KiB of spaces plus the tags comes to just over 1,572,864 bytes. That is reported as 1.5
    // MiB, over the 1 MiB limit.
    const std::string big =
        "<look><variables>" + std::string(1536 * 1024, ' ') + "</variables></look>";
    const BadFile files[] = {
        {"not XML", "SWAY=150",
         "look: \"look.xml\" cannot be parsed; the show uses the default look\n", 100, 45},
        {"no variables", "<look><SWAY value=\"150\"/></look>",
         "look: \"look.xml\" has no <variables> element; the show uses the default look\n", 100,
         45},
        {"too large", big,
         "look: \"look.xml\" is 1.5 MiB, more than the 1 MiB allowed; the show uses the default "
         "look\n",
         100, 45},
        {"a value out of range beside a good one",
         "<look><variables><SWAY value=\"900\"/><FOV value=\"60\"/></variables></look>",
         "look: \"look.xml\" sets SWAY to \"900\", which is not a number from 0 to 400; SWAY stays "
         "100\n",
         100, 60},
        {"an unknown name",
         "<look><variables><SPEED value=\"1\"/><SWAY value=\"50\"/></variables></look>",
         "look: \"look.xml\" names SPEED, which is no look value; it is left out\n", 50, 45},
        {"no value attribute", "<look><variables><SWAY/></variables></look>",
         "look: \"look.xml\" gives SWAY no \"value\"; SWAY stays 100\n", 100, 45},
        {"a folder of that name", "",
         "look: \"look.xml\" cannot be read; the show uses the default look\n", 100, 45},
    };
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.what);
        TemporaryFolder folder;
        // Empty content stands for a directory named look.xml. Such a name exists but cannot be
        // read as a file.
        if (file.content.empty())
            ASSERT_TRUE(folder.run("mkdir look.xml"));
        else
            folder.write("look.xml", file.content);
        LookValues values;
        std::string problem;
        // FLICKER is set to 10 before the load, and the check for 100 afterwards shows that a load
        // first resets every value to its default, even when it then refuses the whole file.
        ASSERT_TRUE(values.set("FLICKER", "10", problem));  // a load starts from the defaults
        const std::string errors = inFolder(folder, [&] { values.load("look.xml"); });
        EXPECT_EQ(errors, file.line);
        EXPECT_EQ(lineCount(errors), 1);
        // In the out-of-range row, SWAY keeps 100 while FOV still takes 60, so one bad element
        // does not drop the others.
        EXPECT_EQ(values.value("SWAY"), file.sway);
        EXPECT_EQ(values.value("FOV"), file.fov);
        EXPECT_EQ(values.value("FLICKER"), 100);
    }

    // No file is the default look, said nothing about.
    TemporaryFolder empty;
    LookValues values;
    // A missing look.xml is silent. This is unlike a look.xml that is a directory, which gets a
    // line.
    EXPECT_EQ(inFolder(empty, [&] { values.load("look.xml"); }), "");
    EXPECT_EQ(values.text(), LookValues().text());
}

void setText(XmlDocument& document, const std::string& name, const std::string& value) {
    // Neither lookup is checked for null, so the named element and its "value" attribute must
    // already exist in the document.
    XmlNode* element = document.root()->findElement(name);
    element->findAttribute("value")->setValue(value);
}

// What the overlay writes lands at once; a bad value is said once, not in
// every frame, and said again only when it is typed again differently.
TEST(LookValues, FollowsTheOverlaysDocumentSayingEachRefusalOnce) {
    auto document =
        parse("<look><variables><SWAY value=\"150\"/><SPEED value=\"3\"/></variables></look>");
    LookValues values;
    testing::internal::CaptureStderr();
    values.follow(document.get());
    // Following the same document a second time must repeat neither the SPEED line nor anything
    // else.
    values.follow(document.get());
    setText(*document, "SWAY", "900");
    // Three frames with the same refused text produce a single line. That line says SWAY stays
    // 150, the last taken value, not the default 100.
    for (int frame = 0; frame < 3; ++frame) values.follow(document.get());
    setText(*document, "SWAY", "50");
    // A different, valid text is taken at once and prints nothing.
    values.follow(document.get());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        errors,
        "look: SPEED is no look value; the values are SWAY CAMBEAT TORUSDIST ZOOMBEAT FOV FOG "
        "FLICKER FLASHES\n"
        "look: SWAY 900 is not a number from 0 to 400; SWAY stays 150\n");
    EXPECT_EQ(values.value("SWAY"), 50);
    // 50 typed, divided by SWAY's divisor of 100, gives 0.5 in the Look.
    EXPECT_FLOAT_EQ(values.look().sway, 0.5f);
}

}  // namespace
