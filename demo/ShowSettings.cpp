// ShowSettings: "demo.xml" read through the checked reader, so that a missing
// file, one that is no regular file and an unparsable one each give their own
// single line.
#include "demo/ShowSettings.h"

#include <cstdio>

#include "resources/XmlDocument.h"

namespace {

bool fail(const std::string& what) {
    std::fprintf(stderr, "demo: \"%s\" %s\n", ShowSettings::fileName, what.c_str());
    return false;
}

}  // namespace

const char* const ShowSettings::fileName = "demo.xml";

ShowSettings::ShowSettings() = default;
ShowSettings::~ShowSettings() = default;

bool ShowSettings::read() {
    std::string problem;
    std::unique_ptr<XmlDocument> parsed(
        readUserXmlFile(fileName, Configuration::maxFileBytes, problem));
    if (!parsed) return fail(problem.empty() ? "cannot be read" : problem);
    Configuration read;
    if (!read.read(parsed.get(), fileName)) return false;
    document = std::move(parsed);
    settings = read;
    return true;
}

void ShowSettings::release() { document.reset(); }
