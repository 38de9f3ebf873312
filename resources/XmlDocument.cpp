// XmlDocument and the two free functions that build one.
#include "resources/XmlDocument.h"

#include <sys/stat.h>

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
    FileData* file = readFile(name, maxBytes);
    if (!file) {
        problem = sizeRefusal(name);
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
