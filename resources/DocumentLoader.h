// The loader interface for structured documents: one load from a FileData.
#pragma once

class FileData;
class XmlDocument;

class DocumentLoader {
public:
    virtual ~DocumentLoader();
    virtual XmlDocument* load(const FileData* file) = 0;
};
