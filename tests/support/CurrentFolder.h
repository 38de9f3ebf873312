// A folder on disk as the current file system for the object's lifetime, for
// tests that hand real files to the by-name loaders.
#pragma once

#include <string>

#include "resources/DirectoryFileSystem.h"

class CurrentFolder : public DirectoryFileSystem {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder() override;
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    FileSystem* previous;
};
