// The overlay draws only through the engine: no GL or SDL call in its sources.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/SourceScanner.h"

TEST(OverlaySources, CallNoGlOrSdlDirectly) {
    const std::regex platformCall(R"(\b(gl[A-Z]\w*|glu[A-Z]\w*|SDL_\w+)\s*\()");
    const std::vector<SourceFile> files = scanSources("overlay");
    for (const SourceFile& file : files) {
        std::smatch match;
        EXPECT_FALSE(std::regex_search(file.text, match, platformCall))
            << file.name << " calls " << match.str(1);
    }
    EXPECT_GE(files.size(), 3u);
}
