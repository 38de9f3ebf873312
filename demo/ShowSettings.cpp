// ShowSettings: "demo.xml" read and parsed in two steps, so that a missing
// file and an unparsable one each give their own single line.
#include "demo/ShowSettings.h"

#include <cstdio>

#include "resources/FileData.h"
#include "resources/FileSystem.h"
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
    FileData* file = readFile(fileName, Configuration::maxFileBytes);
    if (!file) {
        const std::string refusal = sizeRefusal(fileName);
        return fail(refusal.empty() ? "cannot be read" : refusal);
    }
    const std::string problem = describeXmlTextProblem(file->data(), file->size());
    if (!problem.empty()) {
        delete file;
        return fail(problem);
    }
    std::unique_ptr<XmlDocument> parsed(parseXmlDocument(file));
    delete file;
    if (!parsed) return fail("cannot be parsed");
    Configuration read;
    if (!read.read(parsed.get(), fileName)) return false;
    document = std::move(parsed);
    settings = read;
    return true;
}

void ShowSettings::release() { document.reset(); }
