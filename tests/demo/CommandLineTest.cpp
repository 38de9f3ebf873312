// The show's command line, every option good and bad, and the usage it prints.
#include "demo/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <cmath>
#include <string>
#include <vector>

namespace {

// What a command line read into, in one line for comparing.
std::string summary(const CommandLine& line) {
    std::string text;
    if (line.dev) text += " dev";
    if (line.help) text += " help";
    if (line.fullscreen) text += " fullscreen";
    // The size shows only when the width is positive, as after a good --window. The height is
    // printed with it and is not checked on its own.
    if (line.windowWidth > 0)
        text +=
            " window " + std::to_string(line.windowWidth) + "x" + std::to_string(line.windowHeight);
    // std::to_string prints a double with six decimals, which is why the cases expect "94.500000"
    // for "--start 94.5" and "-3600.000000" for "--start=-3600".
    if (line.start) text += " start " + std::to_string(*line.start);
    if (line.loop) text += " loop";
    if (line.volume) text += " volume " + std::to_string(*line.volume);
    if (line.mute) text += " mute";
    if (line.noVsync) text += " no-vsync";
    // The host is printed as read, so "[::1]:65535" shows here as "::1:65535": the brackets are
    // not kept in syncHost.
    if (line.sync) text += " sync " + line.syncHost + ":" + std::to_string(line.syncPort);
    // Dropping the first character removes the leading space. A line with no options gives "",
    // which matches the empty argument list's expected summary.
    return text.empty() ? "" : text.substr(1);
}

TEST(CommandLine, ReadsEveryOptionAndRefusesEverythingElseInOneLine) {
    // A null `read` marks a line that must be refused. A good line expects an empty `error`, and a
    // bad one expects that exact message.
    const struct {
        std::vector<std::string> arguments;
        const char* read;   // the summary, for a good line
        const char* error;  // the one line, for a bad one
    } cases[] = {
        {{}, "", ""},
        {{"--dev"}, "dev", ""},
        {{"--help"}, "help", ""},
        {{"--dev", "--help"}, "dev help", ""},
        {{"--dev", "--dev"}, "dev", ""},
        {{"--fullscreen"}, "fullscreen", ""},
        {{"--window", "800x600"}, "window 800x600", ""},
        {{"--window=1x16384"}, "window 1x16384", ""},
        {{"--start", "94.5"}, "start 94.500000", ""},
        {{"--start=-3600"}, "start -3600.000000", ""},
        {{"--start", "3600"}, "start 3600.000000", ""},
        {{"--loop"}, "loop", ""},
        {{"--volume", "0"}, "volume 0", ""},
        {{"--volume=100"}, "volume 100", ""},
        {{"--mute"}, "mute", ""},
        {{"--no-vsync"}, "no-vsync", ""},
        {{"--window", "640x480", "--start", "90", "--loop", "--volume", "40", "--mute",
          "--no-vsync", "--dev"},
         "dev window 640x480 start 90.000000 loop volume 40 mute no-vsync",
         ""},
        {{"--fullscreen", "--start", "0", "--volume", "70"},
         "fullscreen start 0.000000 volume 70",
         ""},

        {{"--dev", "--sync"}, "dev sync 127.0.0.1:1338", ""},
        {{"--sync", "--dev"}, "dev sync 127.0.0.1:1338", ""},
        {{"--dev", "--sync", "4000"}, "dev sync 127.0.0.1:4000", ""},
        {{"--dev", "--sync=editor.local:1"}, "dev sync editor.local:1", ""},
        {{"--dev", "--sync", "[::1]:65535"}, "dev sync ::1:65535", ""},
        {{"--sync", "1338"}, nullptr, "--sync works in development mode: add --dev"},
        {{"--dev", "--sync", "0"},
         nullptr,
         "--sync takes [HOST:]PORT, the port from 1 to 65535, not \"0\""},
        {{"--dev", "--sync", "host:65536"},
         nullptr,
         "--sync takes [HOST:]PORT, the port from 1 to 65535, not \"host:65536\""},
        {{"--dev", "--sync", ":1338"},
         nullptr,
         "--sync takes [HOST:]PORT, the port from 1 to 65535, not \":1338\""},
        {{"--dev", "--sync", "host:"},
         nullptr,
         "--sync takes [HOST:]PORT, the port from 1 to 65535, not \"host:\""},

        {{"--deev"}, nullptr, "unknown option \"--deev\""},
        {{"-d"}, nullptr, "unknown option \"-d\""},
        {{"--dev", "show.xml"}, nullptr, "\"show.xml\" is not an option"},
        {{""}, nullptr, "\"\" is not an option"},
        {{"--dev=yes"}, nullptr, "--dev takes no value"},
        {{"--help=1"}, nullptr, "--help takes no value"},
        {{"--fullscreen=1"}, nullptr, "--fullscreen takes no value"},
        {{"--loop=3"}, nullptr, "--loop takes no value"},
        {{"--mute=no"}, nullptr, "--mute takes no value"},
        {{"--no-vsync=1"}, nullptr, "--no-vsync takes no value"},
        {{"--fullscreen", "--window", "800x600"},
         nullptr,
         "--fullscreen and --window exclude each other"},
        {{"--window"}, nullptr, "--window needs a value (WxH)"},
        {{"--window", "800"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"800\""},
        {{"--window", "0x600"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"0x600\""},
        {{"--window", "800x16385"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"800x16385\""},
        {{"--window", "-800x600"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"-800x600\""},
        {{"--window", "800x600x2"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"800x600x2\""},
        {{"--window", "800X600"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"800X600\""},
        {{"--window", "99999999999999999999x1"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not \"99999999999999999999x1\""},
        {{"--start"}, nullptr, "--start needs a value (S)"},
        {{"--start", "3600.5"},
         nullptr,
         "--start takes seconds from -3600 to 3600, not \"3600.5\""},
        {{"--start", "nan"}, nullptr, "--start takes seconds from -3600 to 3600, not \"nan\""},
        {{"--start", "inf"}, nullptr, "--start takes seconds from -3600 to 3600, not \"inf\""},
        {{"--start", "0x10"}, nullptr, "--start takes seconds from -3600 to 3600, not \"0x10\""},
        {{"--start", "12s"}, nullptr, "--start takes seconds from -3600 to 3600, not \"12s\""},
        {{"--start", " 12"}, nullptr, "--start takes seconds from -3600 to 3600, not \" 12\""},
        {{"--start="}, nullptr, "--start takes seconds from -3600 to 3600, not \"\""},
        {{"--volume"}, nullptr, "--volume needs a value (0-100)"},
        {{"--volume", "101"},
         nullptr,
         "--volume takes a whole percentage from 0 to 100, not \"101\""},
        {{"--volume", "-1"},
         nullptr,
         "--volume takes a whole percentage from 0 to 100, not \"-1\""},
        {{"--volume", "50.5"},
         nullptr,
         "--volume takes a whole percentage from 0 to 100, not \"50.5\""},
        {{"--volume", "50%"},
         nullptr,
         "--volume takes a whole percentage from 0 to 100, not \"50%\""},
        {{"--volume", "loud"},
         nullptr,
         "--volume takes a whole percentage from 0 to 100, not \"loud\""},
        // Odd numbers: -0 is 0; a hexadecimal float, one past the doubles and
        // one below the smallest normal one are refused.
        {{"--start", "-0"}, "start 0.000000", ""},
        {{"--volume", "-0"}, "volume 0", ""},
        {{"--start", "0x1p4"}, nullptr, "--start takes seconds from -3600 to 3600, not \"0x1p4\""},
        {{"--start", "1e309"}, nullptr, "--start takes seconds from -3600 to 3600, not \"1e309\""},
        {{"--start", "1e-310"},
         nullptr,
         "--start takes seconds from -3600 to 3600, not \"1e-310\""},
        // A very long argument is quoted by its start: the line stays short.
        {{"--start", std::string(1 << 20, '9')},
         nullptr,
         "--start takes seconds from -3600 to 3600, not \"9999999999999999999999999999999999999999"
         "...\""},
        {{"--window=" + std::string(100000, '1') + "x1"},
         nullptr,
         "--window takes WIDTHxHEIGHT, each from 1 to 16384, not "
         "\"1111111111111111111111111111111111111111...\""},
        {{"--" + std::string(100000, 'x')},
         nullptr,
         "unknown option \"--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
    };
    // Every case runs alone on a fresh CommandLine, so no flag set by an earlier case can leak
    // into a later summary.
    for (const auto& c : cases) {
        // On a failure the trace prints the case's arguments. A bare table index would not tell
        // which of some seventy rows failed.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        CommandLine line;
        std::string error;
        // read() must return true exactly for the rows that carry a summary. A row that returns
        // true but also sets an error still fails on the next check.
        EXPECT_EQ(line.read(c.arguments, error), c.read != nullptr);
        // Good lines must leave the error untouched. Bad ones must give the whole message: the
        // very long arguments are cut to their first forty characters followed by "...".
        EXPECT_EQ(error, c.error);
        // Each message, even for a one-mebibyte argument, stays on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        if (c.read) {
            EXPECT_EQ(summary(line), c.read);
            // A zero start must be positive zero, which covers both "--start 0" and "--start -0".
            // This holds the sign to zero apart from what the printed summary shows.
            if (line.start && *line.start == 0) {
                EXPECT_FALSE(std::signbit(*line.start));
            }
        }
    }
}

TEST(CommandLine, UsageNamesEveryOptionWithItsRange) {
    const std::string usage = CommandLine::usage();
    // rfind with a starting position of 0 can only match at position 0. Comparing the result with
    // 0 is therefore a starts-with test on the usage text's first line.
    EXPECT_EQ(usage.rfind("Usage: dozivi [--fullscreen | --window WxH] [--start S] [--loop] "
                          "[--volume 0-100] [--mute] [--no-vsync] [--dev] [--sync [HOST:]PORT] "
                          "[--data DIR] [--help]\n",
                          0),
              0u)
        << usage;
    // Each pattern begins with a newline and two spaces and ends with a space. An option therefore
    // counts only where it starts an indented line of its own, not where it appears in the
    // synopsis line above.
    for (const char* line : {"\n  --fullscreen ", "\n  --window WxH ", "\n  --start S ",
                             "\n  --loop ", "\n  --volume 0-100 ", "\n  --mute ", "\n  --no-vsync ",
                             "\n  --dev ", "\n  --sync ", "\n  --data DIR ", "\n  --help "})
        EXPECT_NE(usage.find(line), std::string::npos) << line << " in\n" << usage;
    // The descriptions must state each range the parser enforces: the window's 1 to 16384, the
    // start's -3600 to 3600, and the volume as a percentage.
    for (const char* range : {"1 to 16384", "-3600 to 3600", "percent"})
        EXPECT_NE(usage.find(range), std::string::npos) << range << " in\n" << usage;
}

}  // namespace
