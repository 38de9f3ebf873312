// The overlay draws only through the engine: no GL or SDL call in its sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

TEST(OverlaySources, CallNoGlOrSdlDirectly) {
    const std::regex platformCall(R"(\b(gl[A-Z]\w*|glu[A-Z]\w*|SDL_\w+)\s*\()");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DOZIVI_SOURCE_DIR "/overlay")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch match;
        const std::string source = text.str();
        EXPECT_FALSE(std::regex_search(source, match, platformCall))
            << entry.path().filename() << " calls " << match.str(1);
    }
    EXPECT_GE(files, 3);
}
