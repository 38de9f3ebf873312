// XmlDocument and the two free functions that build one.
#include "resources/XmlDocument.h"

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
