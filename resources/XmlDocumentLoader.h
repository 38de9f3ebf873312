// Parses XML text with TinyXML and copies the tree into the document model;
// the parser's own tree is thrown away afterwards.
#pragma once

#include "resources/DocumentLoader.h"

class XmlDocumentLoader : public DocumentLoader {
public:
    // A document for any non-null file; its root is null when the text held no
    // root element. Parse errors are not reported.
    XmlDocument* load(const FileData* file) override;
};
