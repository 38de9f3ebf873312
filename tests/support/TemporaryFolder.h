// The tests' scratch space on disk: a fresh folder under the system's
// temporary folder, removed with everything in it when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Empty when the folder could not be made; nothing is then written or run.
    const std::string& path() const { return folder; }
    // The path of a file (or folder) inside.
    std::string file(const std::string& name) const { return folder + "/" + name; }
    // Writes the bytes as the named file, making the folders on its way.
    void write(const std::string& name, const std::string& bytes) const;
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Runs a shell command inside the folder, its standard output dropped; true
    // when it exits with status 0.
    bool run(const std::string& command) const;

private:
    std::string folder;
};
