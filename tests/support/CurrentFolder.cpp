// A directory file system made current for a scope.
#include "tests/support/CurrentFolder.h"

CurrentFolder::CurrentFolder(const std::string& folder)
    : DirectoryFileSystem(folder), previous(currentFileSystem()) {
    setCurrentFileSystem(this);
}

CurrentFolder::~CurrentFolder() { setCurrentFileSystem(previous); }
