// A parsed XML document: the root element's tree plus the declaration values.
#pragma once

#include <string>

#include "resources/XmlNode.h"

class FileData;

class XmlDocument {
public:
    XmlDocument() = default;
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Null when the text held no root element (empty text, or a parse failure
    // before the first element).
    XmlNode* root() const { return root_; }
    // Takes ownership; any previous root is deleted.
    void setRoot(XmlNode* root);

    const std::string& encoding() const { return encoding_; }
    const std::string& version() const { return version_; }
    const std::string& standalone() const { return standalone_; }
    void setEncoding(const std::string& encoding) { encoding_ = encoding; }
    void setVersion(const std::string& version) { version_ = version; }
    void setStandalone(const std::string& standalone) { standalone_ = standalone; }

private:
    XmlNode* root_ = nullptr;
    std::string encoding_;
    std::string version_ = "1.0";
    std::string standalone_;
};

// Builds the model from XML text held in memory; the FileData stays the
// caller's. Never null for a non-null file.
XmlDocument* parseXmlDocument(const FileData* file);
// Reads the named file through the current file system and parses it. Null,
// with one line on standard error, when the file cannot be read.
XmlDocument* loadXmlDocument(const char* fileName);
