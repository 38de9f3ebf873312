// The effects reach GL only through the engine, apart from the few blend,
// colour and texture-environment calls each one is designed to make.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/support/SourceScanner.h"

namespace {

using Sources = std::map<std::string, std::string>;  // text by file name

std::set<std::string> glCallsIn(const Sources& sources, const std::string& file) {
    const auto source = sources.find(file);
    EXPECT_TRUE(source != sources.end()) << file;
    if (source == sources.end()) return {};
    const std::string& text = source->second;
    std::set<std::string> calls;
    const std::regex call(R"(\b(gl[A-Z]\w*)\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it)
        calls.insert((*it)[1]);
    return calls;
}

TEST(EffectSources, OnlyTheirOwnDirectGlCalls) {
    Sources sources;
    for (const SourceFile& file : scanSources("effects")) sources[file.name] = file.text;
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
    EXPECT_EQ(glCallsIn(sources, "ObjectFanEffect.cpp").size(), 5u);
    for (const auto& c : cases)
        for (const std::string& name : glCallsIn(sources, c.file))
            EXPECT_TRUE(c.allowed.count(name)) << c.file << " calls " << name;
}

}  // namespace
