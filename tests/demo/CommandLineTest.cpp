// The show's command line, good and bad, and the usage it prints.
#include "demo/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, ReadsTheOptionsAndRefusesEverythingElseInOneLine) {
    const struct {
        std::vector<std::string> arguments;
        bool ok, dev, help;
        const char* error;
    } cases[] = {
        {{}, true, false, false, ""},
        {{"--dev"}, true, true, false, ""},
        {{"--help"}, true, false, true, ""},
        {{"--dev", "--help"}, true, true, true, ""},
        {{"--dev", "--dev"}, true, true, false, ""},
        {{"--deev"}, false, false, false, "unknown option \"--deev\""},
        {{"-d"}, false, false, false, "unknown option \"-d\""},
        {{"--dev", "show.xml"}, false, true, false, "\"show.xml\" is not an option"},
        {{"--dev=yes"}, false, false, false, "--dev takes no value"},
        {{"--help=1"}, false, false, false, "--help takes no value"},
        {{""}, false, false, false, "\"\" is not an option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        CommandLine line;
        std::string error;
        EXPECT_EQ(line.read(c.arguments, error), c.ok);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        if (c.ok) {
            EXPECT_EQ(line.dev, c.dev);
            EXPECT_EQ(line.help, c.help);
        }
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = CommandLine::usage();
    EXPECT_EQ(usage.rfind("usage: dozivi [--dev] [--help]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("\n  --dev "), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  --help "), std::string::npos) << usage;
}

}  // namespace
