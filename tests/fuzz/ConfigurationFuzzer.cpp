// libFuzzer target: arbitrary bytes as "demo.xml", read the way the show
// reads it: the nesting check, the XML document model, then the settings.
// Accepted settings must lie inside the ranges the show can play.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "demo/Configuration.h"
#include "resources/FileData.h"
#include "resources/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (isXmlNestedTooDeep(data, size)) return 0;
    FileData file("demo.xml", data, static_cast<uint32_t>(size));
    XmlDocument* document = parseXmlDocument(&file);
    Configuration settings;
    if (settings.read(document, "demo.xml")) {
        if (settings.width <= 0 || settings.width > Configuration::maxWindowSide ||
            settings.height <= 0 || settings.height > Configuration::maxWindowSide)
            std::abort();
        if (!std::isfinite(settings.start) ||
            std::fabs(settings.start) > Configuration::maxStartSeconds)
            std::abort();
        if (settings.stereo &&
            !(settings.focalLength > 0 && settings.focalLength <= Configuration::maxFocalLength))
            std::abort();
    }
    delete document;
    return 0;
}
