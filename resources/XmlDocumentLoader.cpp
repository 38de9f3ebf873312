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

}  // namespace

XmlDocument* XmlDocumentLoader::load(const FileData* file) {
    if (!file) return nullptr;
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
