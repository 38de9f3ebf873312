// Files read from a folder on disk: basePath + "/" + name.
#pragma once

#include <string>

#include "resources/FileSystem.h"

class DirectoryFileSystem : public FileSystem {
public:
    DirectoryFileSystem();
    explicit DirectoryFileSystem(const std::string& basePath);  // "" means "."

    FileData* read(const char* name) override;
    const std::string& basePath() const { return baseDirectoryPath; }

private:
    std::string baseDirectoryPath;
};
