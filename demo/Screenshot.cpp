// Screenshot: encoded whole, written to a temporary file and given the first
// name nobody has, in one step that never replaces a file.
#include "demo/Screenshot.h"

#include <cerrno>
#include <cstdio>

#include "picture/PngWriter.h"
#include "resources/OutputFile.h"

namespace {

// Enough tries for a key held down for a long time at one paused moment.
constexpr int maxAttempts = 1000;

}  // namespace

std::string Screenshot::nameFor(double t, int attempt) {
    char name[64];
    if (attempt <= 1)
        std::snprintf(name, sizeof name, "dozivi-%06.2f.png", t);
    else
        std::snprintf(name, sizeof name, "dozivi-%06.2f-%d.png", t, attempt);
    return name;
}

std::string Screenshot::write(const std::vector<uint32_t>& pixels, int width, int height, double t,
                              const std::string& folder) {
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const std::vector<uint8_t> png = encodeRgbPng(pixels, width, height);
    OutputFile file;
    std::string problem = "cannot encode the picture";
    if (!png.empty()) {
        if (file.create(prefix + nameFor(t, 1)) && file.append(png)) {
            for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
                const std::string name = nameFor(t, attempt);
                if (file.commitAsNew(prefix + name)) return name;
                if (file.descriptor() < 0) break;  // failed for another reason than the name
            }
        }
        problem = file.error().empty() ? "every name for this moment is taken" : file.error();
    }
    std::fprintf(stderr, "%s: cannot write the screenshot \"%s\": %s\n",
                 program_invocation_short_name, (prefix + nameFor(t, 1)).c_str(), problem.c_str());
    return "";
}
