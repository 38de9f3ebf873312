// A parsed XML document: the root element's tree plus the declaration values.
#pragma once

#include <cstddef>
#include <cstdint>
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
    XmlNode* root() const { return rootNode; }
    // Takes ownership; any previous root is deleted.
    void setRoot(XmlNode* root);

    const std::string& encoding() const { return declaredEncoding; }
    const std::string& version() const { return declaredVersion; }
    const std::string& standalone() const { return declaredStandalone; }
    void setEncoding(const std::string& encoding) { declaredEncoding = encoding; }
    void setVersion(const std::string& version) { declaredVersion = version; }
    void setStandalone(const std::string& standalone) { declaredStandalone = standalone; }

private:
    XmlNode* rootNode = nullptr;
    std::string declaredEncoding;
    std::string declaredVersion = "1.0";
    std::string declaredStandalone;
};

// Elements nest at most this deep; the parser recurses once per level, so
// deeper text is refused before it is parsed.
constexpr int maxXmlNesting = 256;
// True when the text opens more than maxXmlNesting elements inside each other
// (comments, CDATA, declarations and quoted attribute values are skipped).
bool isXmlNestedTooDeep(const uint8_t* text, size_t size);
// One element carries at most this many attributes: the parser compares each
// attribute with every one before it, so the time grows with their square.
constexpr int maxXmlAttributes = 64;
// What makes the text unfit for the parser, to follow the file's quoted name
// in a message: "nests elements deeper than 256", "has more than 64
// attributes on <screen>", "repeats the attribute "x" on <screen>". Empty
// when there is none. Takes time linear in the text.
std::string describeXmlTextProblem(const uint8_t* text, size_t size);

// Builds the model from XML text held in memory; the FileData stays the
// caller's. Never null for a non-null file; text nested too deep or with too
// many attributes on one element gives an empty document.
XmlDocument* parseXmlDocument(const FileData* file);
// Reads the named file through the current file system and parses it. Null,
// with one line on standard error, when the file cannot be read.
XmlDocument* loadXmlDocument(const char* fileName);
// Reads a small XML file of the user's ("demo.xml", "look.xml") from the
// current file system, bounded and checked: a file larger than `maxBytes` is
// refused before it is read, a pipe, device or folder is not read at all, and
// text describeXmlTextProblem objects to is not parsed. The document, or null
// with what to say after the file's quoted name in `problem` ("is 100.0 MiB,
// more than the 1 MiB allowed", "cannot be read", "has more than 64
// attributes on <screen>"); `problem` stays empty when nothing at all stands
// at that name in the working directory. Reports nothing itself.
XmlDocument* readUserXmlFile(const char* name, uint64_t maxBytes, std::string& problem);
