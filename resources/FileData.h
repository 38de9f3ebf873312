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

    const std::string& name() const { return name_; }
    const std::string& extension() const { return extension_; }
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    std::string name_;
    std::string extension_;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};
