// The show's side of the sync editor's protocol against a small editor in
// the test: the greeting, the tracks asked for in order, every command the
// editor sends decoded in order, the row sent back; and a refused greeting, a
// malformed stream, a dropped connection and no editor at all each closing
// the link with one line.
#include "demo/SyncEditorLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/SyncEditor.h"

namespace {

const std::vector<std::string> names = {"SWAY", "CAMBEAT", "FOG"};

using Command = SyncEditorLink::Command;

// Polls the link until `done` holds for what it answered, up to a minute.
std::vector<Command> pollUntil(SyncEditorLink& link,
                               const std::function<bool(const std::vector<Command>&)>& done) {
    std::vector<Command> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done(all) && std::chrono::steady_clock::now() < deadline) {
        for (const Command& command : link.poll()) all.push_back(command);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return all;
}

std::vector<Command> pollUntilClosed(SyncEditorLink& link) {
    return pollUntil(link, [&](const std::vector<Command>&) { return link.isClosed(); });
}

// Connects the link to the editor and greets it with `answer`.
void greet(SyncEditorLink& link, SyncEditor& editor, const std::string& answer) {
    link.connect("127.0.0.1", editor.port());
    ASSERT_TRUE(editor.accept());
    // The greeting goes out once a poll finds the connection made.
    std::string hello;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
         hello.size() < 19 && std::chrono::steady_clock::now() < deadline;) {
        link.poll();
        hello += editor.read(19 - hello.size(), 10);
    }
    EXPECT_EQ(hello, "hello, synctracker!");
    editor.send(answer);
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(SyncEditorLink, GreetsAsksForEachTrackInOrderAndFollowsTheEditor) {
    SyncEditor editor;
    ASSERT_GT(editor.port(), 0);
    SyncEditorLink link(names);
    testing::internal::CaptureStderr();
    greet(link, editor, "hello, demo!");
    std::vector<Command> got =
        pollUntil(link, [](const std::vector<Command>& all) { return !all.empty(); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Command::opened);
    EXPECT_TRUE(link.isOpen());
    for (const std::string& name : names) EXPECT_EQ(editor.readTrackRequest(), name);

    // Every command, the last one cut in two across the stream.
    std::vector<uint8_t> stream;
    for (const std::vector<uint8_t>& command :
         {SyncEditor::setKey(2, 1120, 12.5f, 2), SyncEditor::setKey(0, 7, -1.25f, 3),
          SyncEditor::deleteKey(2, 1120), SyncEditor::setRow(1160), SyncEditor::pause(true),
          SyncEditor::pause(false), SyncEditor::saveTracks(), SyncEditor::setKey(1, 3, 4, 0)})
        stream.insert(stream.end(), command.begin(), command.end());
    editor.send(std::vector<uint8_t>(stream.begin(), stream.end() - 6));
    got = pollUntil(link, [](const std::vector<Command>& all) { return all.size() >= 7; });
    editor.send(std::vector<uint8_t>(stream.end() - 6, stream.end()));
    for (const Command& command :
         pollUntil(link, [](const std::vector<Command>& all) { return !all.empty(); }))
        got.push_back(command);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].kind, Command::setKey);
    EXPECT_EQ(got[0].track, 2);
    EXPECT_EQ(got[0].key, (TrackKey{1120, 12.5f, Interpolation::smooth}));
    EXPECT_EQ(got[1].key, (TrackKey{7, -1.25f, Interpolation::ramp}));
    EXPECT_EQ(got[2].kind, Command::deleteKey);
    EXPECT_EQ(got[2].key.row, 1120);
    EXPECT_EQ(got[3].kind, Command::setRow);
    EXPECT_EQ(got[3].row, 1160);
    EXPECT_EQ(got[4].kind, Command::pause);
    EXPECT_TRUE(got[4].hold);
    EXPECT_FALSE(got[5].hold);
    EXPECT_EQ(got[6].kind, Command::saveTracks);
    EXPECT_EQ(got[7].key, (TrackKey{3, 4, Interpolation::step}));

    // The show's row, back to the editor.
    link.sendRow(0x01020304);
    EXPECT_EQ(editor.read(5), std::string("\x03\x01\x02\x03\x04", 5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing said while all is well";
}

// Each way the editor can go wrong: one line, the link closed, the commands
// before the fault kept.
TEST(SyncEditorLink, ABadEditorClosesTheLinkWithOneLine) {
    const struct {
        const char* what;
        const char* answer;             // to the greeting
        std::vector<uint8_t> commands;  // then, unless the editor drops the link
        bool drop;
        size_t kept;       // commands decoded before the fault, after opening
        const char* said;  // part of the line
    } rows[] = {
        {"a refused greeting", "hello, dem0!", {}, false, 0, "answered the greeting with"},
        {"an unknown command",
         "hello, demo!",
         {3, 0, 0, 0, 9, 6},
         false,
         1,
         "an unknown command (6)"},
        {"a track never asked for", "hello, demo!", SyncEditor::setKey(3, 0, 1, 0), false, 0,
         "a key for track 3, of the 3 asked for"},
        {"a NaN value", "hello, demo!", SyncEditor::setKey(0, 0, std::nanf(""), 0), false, 0,
         "not a finite number"},
        {"an unknown interpolation", "hello, demo!", SyncEditor::setKey(0, 0, 1, 4), false, 0,
         "interpolation 4"},
        {"a dropped connection", "hello, demo!", SyncEditor::setRow(5), true, 1,
         "closed the connection"},
        {"a drop before the greeting", "", {}, true, 0, "closed the connection before greeting"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SyncEditor editor;
        SyncEditorLink link(names);
        testing::internal::CaptureStderr();
        greet(link, editor, row.answer);
        if (std::string(row.answer) == "hello, demo!") {
            ASSERT_EQ(pollUntil(link, [](const std::vector<Command>& all) { return !all.empty(); })
                          .size(),
                      1u);
            for (size_t i = 0; i < names.size(); ++i) editor.readTrackRequest();
        }
        editor.send(row.commands);
        if (row.drop) editor.drop();
        const std::vector<Command> got = pollUntilClosed(link);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(link.isClosed());
        EXPECT_EQ(got.size(), row.kept);
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_EQ(said.rfind("sync: ", 0), 0u) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_NE(said.find("the show plays on with the tracks it has (C connects again)"),
                  std::string::npos)
            << said;
        if (!row.drop) {
            EXPECT_TRUE(editor.clientClosed()) << "the show hung up";
        }
    }
}

TEST(SyncEditorLink, NoEditorListeningIsOneLineAndAnotherTryConnects) {
    int port = 0;
    {
        SyncEditor gone;
        port = gone.port();
    }
    SyncEditorLink link(names);
    testing::internal::CaptureStderr();
    link.connect("127.0.0.1", port);
    pollUntilClosed(link);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_NE(said.find("cannot connect to the editor at 127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << said;

    testing::internal::CaptureStderr();
    link.connect("no such host.invalid", 1338);
    EXPECT_TRUE(link.isClosed());
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1);

    // Connecting again, to an editor there now.
    SyncEditor editor;
    greet(link, editor, "hello, demo!");
    pollUntil(link, [](const std::vector<Command>& all) { return !all.empty(); });
    EXPECT_TRUE(link.isOpen());
}

}  // namespace
