// A file read whole into memory: the requested name, its upper-cased extension
// (the text after the first "."), and the bytes, owned by this object.
#pragma once

#include <cstdint>
#include <string>

class FileData {
public:
    FileData(const std::string& name, const void* bytes, uint32_t size);
    virtual ~FileData();
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    const std::string& name() const { return fileName; }
    const std::string& extension() const { return fileExtension; }
    const uint8_t* data() const { return contents; }
    uint32_t size() const { return byteCount; }

private:
    std::string fileName;
    std::string fileExtension;
    uint8_t* contents = nullptr;
    uint32_t byteCount = 0;
};
