// XmlDocumentLoader over TinyXML (Debian's header enables its STL mode).
#include "resources/XmlDocumentLoader.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

// What a look over the text before parsing found.
struct TextProblem {
    enum Kind { none, nestedTooDeep, tooManyAttributes, repeatedAttribute } kind = none;
    std::string element;    // the start tag's name, for the two attribute kinds
    std::string attribute;  // the repeated attribute
};

bool isNameByte(uint8_t c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=' &&
           c != '<' && c != '"' && c != '\'';
}

// Names for messages stay short whatever the text holds.
std::string shortName(const uint8_t* from, const uint8_t* to) {
    return std::string(reinterpret_cast<const char*>(from),
                       static_cast<size_t>(std::min<std::ptrdiff_t>(to - from, 64)));
}

// The attributes of the start tag text[at, end): at most maxXmlAttributes, each
// name once. The parser compares every attribute with all before it, so their
// number on one element must stay small.
TextProblem checkAttributes(const uint8_t* text, size_t at, size_t end) {
    TextProblem problem;
    size_t name = at + 1;
    while (name < end && isNameByte(text[name])) ++name;
    const std::string element = shortName(text + at + 1, text + name);
    std::vector<std::string> seen;
    uint8_t quote = 0;
    for (size_t k = name; k < end; ++k) {
        const uint8_t c = text[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c != '=') continue;
        // The name before the '=', across white space only, so each byte is
        // looked at again at most once.
        size_t last = k;
        while (last > name && std::isspace(text[last - 1])) --last;
        size_t first = last;
        while (first > name && isNameByte(text[first - 1])) --first;
        if (first == last) continue;  // the parser refuses this text anyway
        const std::string attribute = shortName(text + first, text + last);
        if (std::find(seen.begin(), seen.end(), attribute) != seen.end()) {
            problem = {TextProblem::repeatedAttribute, element, attribute};
            return problem;
        }
        if (seen.size() == static_cast<size_t>(maxXmlAttributes)) {
            problem = {TextProblem::tooManyAttributes, element, ""};
            return problem;
        }
        seen.push_back(attribute);
    }
    return problem;
}

// Walks the tags once, in time linear in the text: the nesting depth, and with
// `attributes` each start tag's attributes. The first problem found, if any.
TextProblem scanText(const uint8_t* text, size_t size, bool attributes) {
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
            if (!empty && ++depth > maxXmlNesting) return {TextProblem::nestedTooDeep, "", ""};
            if (attributes) {
                TextProblem problem = checkAttributes(text, at, k < size ? k : size);
                if (problem.kind != TextProblem::none) return problem;
            }
            at = k + 1;
        }
    }
    return {};
}

}  // namespace

bool isXmlNestedTooDeep(const uint8_t* text, size_t size) {
    return scanText(text, size, false).kind == TextProblem::nestedTooDeep;
}

std::string describeXmlTextProblem(const uint8_t* text, size_t size) {
    const TextProblem problem = scanText(text, size, true);
    switch (problem.kind) {
    case TextProblem::nestedTooDeep:
        return "nests elements deeper than " + std::to_string(maxXmlNesting);
    case TextProblem::tooManyAttributes:
        return "has more than " + std::to_string(maxXmlAttributes) + " attributes on <" +
               problem.element + ">";
    case TextProblem::repeatedAttribute:
        return "repeats the attribute \"" + problem.attribute + "\" on <" + problem.element + ">";
    case TextProblem::none: break;
    }
    return "";
}

XmlDocument* XmlDocumentLoader::load(const FileData* file) {
    if (!file) return nullptr;
    // Text nested too deep, or with too many attributes on one element, would
    // cost the parser its stack or quadratic time; the parser itself copes
    // with a repeated attribute (it stops there).
    const TextProblem problem = scanText(file->data(), file->size(), true);
    if (problem.kind == TextProblem::nestedTooDeep ||
        problem.kind == TextProblem::tooManyAttributes)
        return new XmlDocument;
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
