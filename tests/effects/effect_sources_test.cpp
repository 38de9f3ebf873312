// The effects reach GL only through the engine, apart from the few blend,
// colour and texture-environment calls each one is designed to make.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

std::set<std::string> glCallsIn(const std::string& file) {
    std::ifstream in(std::string(DOZIVI_SOURCE_DIR) + "/effects/" + file);
    EXPECT_TRUE(in) << file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> calls;
    const std::regex call(R"(\b(gl[A-Z]\w*)\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it)
        calls.insert((*it)[1]);
    return calls;
}

TEST(EffectSources, OnlyTheirOwnDirectGlCalls) {
    const struct {
        const char* file;
        std::set<std::string> allowed;
    } cases[] = {
        {"SegmentTowerEffect.cpp", {"glDisable", "glTexEnvi"}},
        {"TorusStackEffect.cpp", {"glEnable", "glDisable", "glTexEnvi"}},
        {"ObjectFanEffect.cpp", {"glEnable", "glDisable", "glBlendFunc", "glColor4f", "glColor3f"}},
        {"BlobEffect.cpp", {}},
        {"FlashOverlayEffect.cpp", {"glDisable", "glTexEnvi"}},
        {"MarchingCubesTables.cpp", {}},
    };
    // The scan itself finds calls.
    EXPECT_EQ(glCallsIn("ObjectFanEffect.cpp").size(), 5u);
    for (const auto& c : cases)
        for (const std::string& name : glCallsIn(c.file))
            EXPECT_TRUE(c.allowed.count(name)) << c.file << " calls " << name;
}

}  // namespace
