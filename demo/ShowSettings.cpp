// ShowSettings: "demo.xml" read through the checked reader, so that a missing
// file, one that is no regular file and an unparsable one each give their own
// single line.
#include "demo/ShowSettings.h"

#include <cerrno>
#include <cstdio>

#include "resources/XmlDocument.h"

const char* const ShowSettings::fileName = "demo.xml";

ShowSettings::ShowSettings(const std::string& folder) : folder(folder) {}
ShowSettings::~ShowSettings() = default;

std::string ShowSettings::path() const {
    return folder.empty() ? fileName : folder + "/" + fileName;
}

bool ShowSettings::fail(const std::string& what) const {
    std::fprintf(stderr, "%s: \"%s\" %s\n", program_invocation_short_name, path().c_str(),
                 what.c_str());
    return false;
}

bool ShowSettings::read() {
    std::string problem;
    std::unique_ptr<XmlDocument> parsed(
        readUserXmlFile(path().c_str(), Configuration::maxFileBytes, problem));
    if (!parsed) return fail(problem.empty() ? "cannot be read" : problem);
    Configuration read;
    if (!read.read(parsed.get(), path())) return false;
    document = std::move(parsed);
    settings = read;
    return true;
}

void ShowSettings::release() { document.reset(); }
