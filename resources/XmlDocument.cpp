// XmlDocument and the two free functions that build one.
#include "resources/XmlDocument.h"

#include <sys/stat.h>

#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/XmlDocumentLoader.h"

XmlDocument::~XmlDocument() { delete rootNode; }

void XmlDocument::setRoot(XmlNode* root) {
    if (root == rootNode) return;
    delete rootNode;
    rootNode = root;
}

XmlDocument* parseXmlDocument(const FileData* file) {
    DocumentLoader* loader = new XmlDocumentLoader;
    XmlDocument* document = loader->load(file);
    delete loader;
    return document;
}

XmlDocument* loadXmlDocument(const char* fileName) {
    FileData* file = readFile(fileName);
    if (!file) {
        reportMissingFile("xml", fileName);
        return nullptr;
    }
    XmlDocument* document = parseXmlDocument(file);
    delete file;
    return document;
}

XmlDocument* readUserXmlFile(const char* name, uint64_t maxBytes, std::string& problem) {
    problem.clear();
    // A bare name comes through the current file system, as every by-name
    // read does; a path (the data folder's, the user's) from its own folder.
    const std::string path = name;
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    FileData* file = nullptr;
    if (slash == std::string::npos) {
        file = readFile(name, maxBytes);
    } else {
        DirectoryFileSystem folder(path.substr(0, slash + 1));
        folder.setSizeLimit(maxBytes);
        file = folder.read(base.c_str());
    }
    if (!file) {
        problem = sizeRefusal(base.c_str());
        // Something there that is no readable file is not the same as nothing.
        struct stat info;
        if (problem.empty() && lstat(name, &info) == 0) problem = "cannot be read";
        return nullptr;
    }
    problem = describeXmlTextProblem(file->data(), file->size());
    XmlDocument* document = problem.empty() ? parseXmlDocument(file) : nullptr;
    delete file;
    if (!document && problem.empty()) problem = "cannot be parsed";
    return document;
}
