// ShowSettings: "demo.xml" read and parsed in two steps, so that a missing
// file and an unparsable one each give their own single line.
#include "demo/ShowSettings.h"

#include <cerrno>
#include <cstdio>

#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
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
    // The working directory's file comes through the current file system,
    // as every by-name read does; another folder's from that folder.
    FileData* file = nullptr;
    if (folder.empty()) {
        file = readFile(fileName, Configuration::maxFileBytes);
    } else {
        DirectoryFileSystem files(folder);
        files.setSizeLimit(Configuration::maxFileBytes);
        file = files.read(fileName);
    }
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
    if (!read.read(parsed.get(), path())) return false;
    document = std::move(parsed);
    settings = read;
    return true;
}

void ShowSettings::release() { document.reset(); }
