// Only the engine talks to the window system and to OpenGL: the other
// libraries draw through the engine's operations. (The effects and the show's
// own drawing make a few direct GL calls by design, and the sound folder
// keeps SDL audio to itself.)
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SourceScanner.h"

namespace {

// Source lines of every .cpp and .h below folder that match pattern, with
// line comments removed first.
std::vector<std::string> matchingLines(const std::string& folder, const std::regex& pattern) {
    std::vector<std::string> found;
    for (const SourceFile& file : scanSources(folder)) {
        const std::vector<std::string> lines = file.lines();
        for (size_t index = 0; index < lines.size(); ++index) {
            const std::string& line = lines[index];
            std::string code = line.substr(0, line.find("//"));
            if (std::regex_search(code, pattern))
                found.push_back(file.path + ":" + std::to_string(index + 1) + ": " + line);
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) out << line << "\n";
    return out.str();
}

}  // namespace

TEST(Boundaries, OnlyTheEngineCallsSdlVideo) {
    const std::regex video(
        R"(\bSDL_(SetVideoMode|GL_\w+|WM_\w+|ShowCursor|WarpMouse|CreateCursor|SetCursor|)"
        R"(FreeCursor|ListModes|GetVideoInfo|GetKeyState|GetMouseState|PollEvent)\s*\()");
    for (const char* folder : {"math", "resources", "geometry", "sound", "clock", "effects",
                               "overlay", "demo", "picture", "capture"})
        EXPECT_EQ(joined(matchingLines(folder, video)), "") << folder;
}

TEST(Boundaries, LoadersMeshesSoundAndOverlayMakeNoGlCalls) {
    const std::regex glCall(R"(\b(gl|glu|glew|glX)[A-Z]\w*\s*\()");
    for (const char* folder :
         {"math", "resources", "geometry", "sound", "clock", "overlay", "picture", "capture"})
        EXPECT_EQ(joined(matchingLines(folder, glCall)), "") << folder;
}
