// The command line without a window: key handling and its repeat blocks, the
// blinking cursor, and how commands land in the variables document.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "overlay/TweakOverlay.h"
#include "resources/FileData.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

// Action numbers as onKey receives them.
constexpr int backspaceAction = 2;
constexpr int tabAction = 3;
constexpr int returnAction = 4;
constexpr int escapeAction = 5;
constexpr int spaceAction = 6;
constexpr int deleteAction = 43;

// The action code of a key as the engine binds it: digits 7..16, letters 17..42.
int key(char c) {
    // For example, '5' maps to 12 and 's' maps to 17 + 18 = 35.
    if (c == ' ') return spaceAction;
    if (c >= '0' && c <= '9') return 7 + (c - '0');
    return 17 + (c - 'a');
}

std::vector<int> keys(const std::string& text) {
    std::vector<int> actions;
    for (char c : text) actions.push_back(key(c));
    return actions;
}

// The returned unique_ptr owns the parsed document. A test keeps it alive while a TweakOverlay
// holds its raw pointer.
std::unique_ptr<XmlDocument> parse(const std::string& text) {
    const FileData file("variables.xml", text.data(), static_cast<uint32_t>(text.size()));
    return std::unique_ptr<XmlDocument>(parseXmlDocument(&file));
}

// Each key pressed and released, with a quarter second between keys so that
// no repeat block is still running.
void press(TweakOverlay& overlay, const std::vector<int>& actions) {
    for (int action : actions) {
        overlay.onKey(action);
        // A quarter second passes the 0.2 s repeat block, so pressing the same key again next time
        // is not swallowed.
        overlay.update(0.25f);
    }
}

std::string valueOf(XmlDocument& document, const std::string& name) {
    XmlNode* element = document.root() ? document.root()->findElement(name) : nullptr;
    XmlAttribute* value = element ? element->findAttribute("value") : nullptr;
    return value ? value->value() : "<none>";
}

}  // namespace

// Typed letters come out uppercase. On Return, the word before the first space becomes an element
// under variables, and the rest of the line becomes its value attribute.
TEST(CommandLine, TypedCommandSetsVariableAndClearsLine) {
    auto document = parse("<demo><variables/></demo>");
    TweakOverlay overlay(document.get());
    press(overlay, {tabAction});
    ASSERT_TRUE(overlay.isActive());

    press(overlay, keys("speed 42"));
    EXPECT_EQ(overlay.getCommand(), "SPEED 42");
    press(overlay, {returnAction});

    EXPECT_EQ(overlay.getCommand(), "");
    XmlNode* list = document->root()->findElement("variables");
    ASSERT_EQ(list->childCount(), 1);
    XmlNode* speed = list->childAt(0);
    EXPECT_EQ(speed->name(), "SPEED");
    EXPECT_EQ(speed->kind(), XmlNodeKind::Element);
    EXPECT_EQ(speed->parent(), list);
    ASSERT_EQ(speed->attributes().size(), 1u);
    EXPECT_EQ(speed->attributes()[0]->name(), "value");
    EXPECT_EQ(speed->attributes()[0]->value(), "42");
}

struct LineCase {
    const char* name;
    std::vector<int> actions;  // after Tab has opened the bar
    const char* command;       // the line afterwards
    const char* variable;      // SPEED's value afterwards
};

// Lets gtest print a failing case by its name rather than dumping the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineEditing : public testing::TestWithParam<LineCase> {};

// Each case gets a fresh document and an overlay that Tab has just opened, so no case depends on
// another.
TEST_P(LineEditing, LeavesLineAndDocumentAsExpected) {
    const LineCase& c = GetParam();
    auto document = parse("<demo><variables/></demo>");
    TweakOverlay overlay(document.get());
    press(overlay, {tabAction});
    press(overlay, c.actions);
    EXPECT_EQ(overlay.getCommand(), c.command);
    EXPECT_EQ(valueOf(*document, "SPEED"), c.variable);
}

// Takes a by value so it can append to it and return it without touching the caller's vector.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ValueKeepsItsSpaces shows that only the first space splits the name from the value, so "4 2" is
// stored whole. TabClosesAndTypingStops shows that a second Tab closes the bar and the letters
// after it never reach the line.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    testing::Values(
        LineCase{"ReturnWithoutSpaceKeepsLine", join(keys("speed"), {returnAction}), "SPEED",
                 "<none>"},
        LineCase{"BackspaceOnEmptyLine", {backspaceAction, backspaceAction}, "", "<none>"},
        LineCase{"BackspaceRemovesLastCharacter", join(keys("ab"), {backspaceAction}), "A",
                 "<none>"},
        LineCase{"DigitsAndLetters", keys("x0123456789"), "X0123456789", "<none>"},
        // Escape, Delete, keypad 0, F1, Up and the mouse buttons type nothing.
        LineCase{"UntypableKeys", {escapeAction, deleteAction, 48, 67, 60, 0, 1, 91}, "", "<none>"},
        LineCase{"ValueKeepsItsSpaces", join(keys("speed 4 2"), {returnAction}), "", "4 2"},
        LineCase{"SecondCommandReplacesValue",
                 join(join(keys("speed 1"), {returnAction}), join(keys("speed 2"), {returnAction})),
                 "", "2"},
        LineCase{"TabClosesAndTypingStops", join({tabAction}, keys("speed")), "", "<none>"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A leading space leaves an empty name, so nothing is stored, yet the line still clears.
TEST(CommandLine, LeadingSpaceSetsNothingButClearsLine) {
    auto document = parse("<demo><variables/></demo>");
    TweakOverlay overlay(document.get());
    press(overlay, join({tabAction}, join(keys(" 42"), {returnAction})));
    EXPECT_EQ(overlay.getCommand(), "");
    EXPECT_EQ(document->root()->findElement("variables")->childCount(), 0);
}

// A word alone goes to the command handler; the line clears only when the
// handler took it, and lines with a value still go to the document.
TEST(CommandLine, WordWithoutValueGoesToTheHandler) {
    auto document = parse("<demo><variables/></demo>");
    TweakOverlay overlay(document.get());
    std::vector<std::string> received;
    // The handler accepts only SAVE. Its return value decides whether the line clears.
    overlay.setCommandHandler([&](const std::string& word) {
        received.push_back(word);
        return word == "SAVE";
    });
    press(overlay, {tabAction});
    press(overlay, join(keys("save"), {returnAction}));
    EXPECT_EQ(overlay.getCommand(), "");
    press(overlay, join(keys("undo"), {returnAction}));
    // UNDO was rejected, so it stays on the line, and four backspaces are needed to empty it.
    EXPECT_EQ(overlay.getCommand(), "UNDO");
    press(overlay, {backspaceAction, backspaceAction, backspaceAction, backspaceAction});
    press(overlay, {returnAction});  // an empty line is no command
    press(overlay, join(keys("speed 3"), {returnAction}));
    // The handler saw only words without a value. The empty line and "SPEED 3" never reached it,
    // and SPEED went to the document instead.
    EXPECT_EQ(received, (std::vector<std::string>{"SAVE", "UNDO"}));
    EXPECT_EQ(valueOf(*document, "SPEED"), "3");
}

// Tab is reported every frame. The first report toggles at once, and each later one toggles only
// after 0.2 s has passed, which gives five toggles in 64 frames.
TEST(RepeatBlocks, HeldTabTogglesAtMostFiveTimesASecond) {
    TweakOverlay overlay(nullptr);
    // The engine reports a held key once per frame: 64 frames of 1/64 s.
    std::vector<int> toggleFrames;
    bool wasActive = overlay.isActive();
    for (int frame = 0; frame < 64; ++frame) {
        overlay.onKey(tabAction);
        if (overlay.isActive() != wasActive) toggleFrames.push_back(frame);
        wasActive = overlay.isActive();
        overlay.update(1.0f / 64);
    }
    // 0.2 s is 12.8 frames: the first frame at or past each block's end.
    EXPECT_EQ(toggleFrames, (std::vector<int>{0, 13, 26, 39, 52}));
}

// The held letter types once at once and then once per elapsed 0.2 s block, giving three letters
// in half a second.
TEST(RepeatBlocks, HeldLetterTypesOnceAndThenEveryFifthOfASecond) {
    TweakOverlay overlay(nullptr);
    press(overlay, {tabAction});
    for (int frame = 0; frame < 30; ++frame) {  // half a second at 60 frames a second
        overlay.onKey(key('s'));
        overlay.update(1.0f / 60);
    }
    EXPECT_EQ(overlay.getCommand(), "SSS");
}

// Three different keys in the same frame all type, because each key's block stops only that key.
TEST(RepeatBlocks, KeysBlockOnlyThemselves) {
    TweakOverlay overlay(nullptr);
    press(overlay, {tabAction});
    for (int action : keys("abc")) overlay.onKey(action);  // one frame, three keys held
    EXPECT_EQ(overlay.getCommand(), "ABC");
}

// An S pressed while the bar is closed types nothing but starts its own block. At 0.1 s it is
// still blocked, and at 0.25 s it types.
TEST(RepeatBlocks, KeyHandledWhileInactiveStillBlocksIt) {
    TweakOverlay overlay(nullptr);
    overlay.onKey(key('s'));  // the application had it; the overlay blocks it too
    EXPECT_EQ(overlay.getCommand(), "");
    overlay.onKey(tabAction);
    ASSERT_TRUE(overlay.isActive());

    overlay.update(0.1f);
    overlay.onKey(key('s'));
    EXPECT_EQ(overlay.getCommand(), "") << "still inside the 0.2 s block";
    overlay.update(0.15f);
    overlay.onKey(key('s'));
    EXPECT_EQ(overlay.getCommand(), "S");
}

// The cursor '#' follows the text when the integer part of twice the clock is odd. For example,
// 0.6 gives 1 and shows it, 2.4 gives 4 and hides it, and 101.7 gives 203 and shows it.
TEST(Cursor, BlinksHalfASecondOnAndOff) {
    struct Case {
        float clock;
        const char* shown;
    };
    // The integer part of clock x 2: odd shows the block.
    for (const Case& c : {Case{0.0f, "AB"}, Case{0.6f, "AB#"}, Case{1.2f, "AB"}, Case{1.6f, "AB#"},
                          Case{2.4f, "AB"}, Case{101.7f, "AB#"}}) {
        TweakOverlay overlay(nullptr);
        overlay.onKey(tabAction);
        overlay.onKey(key('a'));
        overlay.onKey(key('b'));
        overlay.update(c.clock);
        EXPECT_EQ(overlay.displayedText(), c.shown) << "clock " << c.clock;
    }
}

// update adds to the clock even while the bar is closed. The clock at 1.2 gives 2, so no cursor,
// and at 1.6 it gives 3, so a lone "#" appears.
TEST(Cursor, ClockRunsWhileInactive) {
    TweakOverlay overlay(nullptr);
    overlay.update(1.2f);
    EXPECT_EQ(overlay.displayedText(), "");
    overlay.update(0.4f);
    EXPECT_FLOAT_EQ(overlay.getClock(), 1.6f);
    EXPECT_EQ(overlay.displayedText(), "#");
}

// The variables element two levels down is found. SPEED's value is replaced in place, and ZOOM is
// appended after it with its sibling and parent links set.
TEST(SetVariable, FindsTheVariablesElementAnywhereBelowTheRoot) {
    auto document = parse(
        "<demo><scene/><tweaks><variables><SPEED value=\"1\"/>"
        "</variables></tweaks></demo>");
    TweakOverlay overlay(document.get());
    overlay.setVariable("SPEED", "7");
    overlay.setVariable("ZOOM", "2");
    XmlNode* list = document->root()->findElement("variables");
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(valueOf(*document, "SPEED"), "7");
    EXPECT_EQ(list->childAt(1)->name(), "ZOOM");
    EXPECT_EQ(list->childAt(0)->next(), list->childAt(1));
    EXPECT_EQ(list->childAt(1)->parent(), list);
}

// The missing variables element is appended as the root's last child. A second call finds it
// instead of adding another one.
TEST(SetVariable, CreatesVariablesElementUnderRootWhenMissing) {
    auto document = parse("<demo><scene/></demo>");
    TweakOverlay overlay(document.get());
    overlay.setVariable("SPEED", "42");
    XmlNode* root = document->root();
    ASSERT_EQ(root->childCount(), 2);
    XmlNode* list = root->childAt(1);
    EXPECT_EQ(list->name(), "variables");
    EXPECT_EQ(list->parent(), root);
    EXPECT_EQ(root->childAt(0)->next(), list);
    EXPECT_EQ(valueOf(*document, "SPEED"), "42");

    overlay.setVariable("SPEED", "43");  // the created element is found again
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(valueOf(*document, "SPEED"), "43");
}

// A root named variables holds the entries itself, and no nested list is created.
TEST(SetVariable, RootNamedVariablesHoldsThemItself) {
    auto document = parse("<variables><SPEED value=\"1\"/></variables>");
    TweakOverlay overlay(document.get());
    overlay.setVariable("SPEED", "5");
    EXPECT_EQ(document->root()->childCount(), 1);
    EXPECT_EQ(valueOf(*document, "SPEED"), "5");
}

// A value attribute is added next to the existing unit attribute, which keeps its value.
TEST(SetVariable, VariableWithoutValueAttributeGetsOne) {
    auto document = parse("<demo><variables><SPEED unit=\"deg\"/></variables></demo>");
    TweakOverlay overlay(document.get());
    overlay.setVariable("SPEED", "42");
    XmlNode* speed = document->root()->findElement("SPEED");
    ASSERT_EQ(speed->attributes().size(), 2u);
    EXPECT_EQ(speed->findAttribute("unit")->value(), "deg");
    EXPECT_EQ(speed->findAttribute("value")->value(), "42");
}

// With an empty document the command still clears the line, and no root is created. With no
// document, setVariable just returns.
TEST(SetVariable, DocumentWithoutRootOrNoDocumentIsLeftAlone) {
    auto empty = parse("");
    ASSERT_EQ(empty->root(), nullptr);
    TweakOverlay withEmpty(empty.get());
    press(withEmpty, join({tabAction}, join(keys("speed 42"), {returnAction})));
    EXPECT_EQ(withEmpty.getCommand(), "");
    EXPECT_EQ(empty->root(), nullptr);

    TweakOverlay withNone(nullptr);
    withNone.setVariable("SPEED", "42");
    SUCCEED();
}
