// XmlDocumentLoader over TinyXML (Debian's header enables its STL mode).
#include "resources/XmlDocumentLoader.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "resources/FileData.h"
#include "resources/XmlDocument.h"

namespace {

constexpr size_t nulPadding = 4;

XmlNode* convert(const TiXmlNode* source) {
    XmlNode* node = new XmlNode;
    switch (source->Type()) {
    case TiXmlNode::TINYXML_ELEMENT: {
        node->setKind(XmlNodeKind::Element);
        node->setName(source->Value());
        const TiXmlElement* element = source->ToElement();
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
             attribute = attribute->Next()) {
            node->addAttribute(new XmlAttribute(attribute->Name(), attribute->Value()));
        }
        break;
    }
    case TiXmlNode::TINYXML_COMMENT:
        node->setKind(XmlNodeKind::Comment);
        node->setName("xml.comment");
        node->setValue(source->Value());
        break;
    case TiXmlNode::TINYXML_TEXT:
        node->setKind(XmlNodeKind::Text);
        node->setName("xml.text");
        node->setValue(source->Value());
        break;
    default: break;  // declarations and other <!...> constructs stay Other
    }

    XmlNode* previous = nullptr;
    for (const TiXmlNode* child = source->FirstChild(); child; child = child->NextSibling()) {
        XmlNode* converted = convert(child);
        converted->setParent(node);
        if (previous) previous->setNext(converted);
        node->addChild(converted);
        previous = converted;
    }
    return node;
}

// The index just past `end` at or after `at`, or size when it never comes.
size_t skipPast(const uint8_t* text, size_t size, size_t at, const char* end) {
    const size_t length = std::strlen(end);
    for (; at + length <= size; ++at)
        if (std::memcmp(text + at, end, length) == 0) return at + length;
    return size;
}

}  // namespace

bool isXmlNestedTooDeep(const uint8_t* text, size_t size) {
    int depth = 0;
    size_t at = 0;
    while (at < size) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        const uint8_t* rest = text + at;
        const size_t left = size - at;
        if (left >= 4 && std::memcmp(rest, "<!--", 4) == 0) {
            at = skipPast(text, size, at + 4, "-->");
        } else if (left >= 9 && std::memcmp(rest, "<![CDATA[", 9) == 0) {
            at = skipPast(text, size, at + 9, "]]>");
        } else if (left >= 2 && (rest[1] == '?' || rest[1] == '!')) {
            at = skipPast(text, size, at + 2, ">");
        } else if (left >= 2 && rest[1] == '/') {
            if (depth > 0) --depth;
            at = skipPast(text, size, at + 2, ">");
        } else {
            // A start tag: skip to its '>' outside quotes; "/>" closes it at once.
            size_t k = at + 1;
            uint8_t quote = 0;
            for (; k < size; ++k) {
                const uint8_t c = text[k];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            const bool empty = k < size && k > at + 1 && text[k - 1] == '/';
            if (!empty && ++depth > maxXmlNesting) return true;
            at = k + 1;
        }
    }
    return false;
}

XmlDocument* XmlDocumentLoader::load(const FileData* file) {
    if (!file) return nullptr;
    if (isXmlNestedTooDeep(file->data(), file->size())) return new XmlDocument;
    TiXmlDocument parsed(file->name().c_str());
    // TinyXML wants C text; the file's bytes carry no terminating NUL. It also
    // skips a whole UTF-8 sequence on seeing a lead byte, so a lead byte at the
    // very end would carry it up to three bytes past a single NUL: pad with
    // enough NULs that it always lands on one.
    const size_t size = file->size();
    char* text = static_cast<char*>(std::calloc(size + nulPadding, 1));
    if (!text) return nullptr;
    if (size) std::memcpy(text, file->data(), size);
    parsed.Parse(text);

    XmlDocument* document = new XmlDocument;
    if (const TiXmlNode* first = parsed.FirstChild()) {
        if (const TiXmlDeclaration* declaration = first->ToDeclaration()) {
            document->setVersion(declaration->Version());
            document->setEncoding(declaration->Encoding());
            document->setStandalone(declaration->Standalone());
        }
    }
    if (const TiXmlElement* rootElement = parsed.RootElement()) {
        document->setRoot(convert(rootElement));
    }
    std::free(text);
    return document;
}
