// Builds the show's three data files into one folder: the configuration
// "demo.xml", the archive "vorsel.zip" (meshes, images, font) and the music
// "tulvo3.mp3", and the program's icon. Everything is made from fixed seeds: two builds give the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/ImageArt.h"

struct ArchiveMember {
    std::string name;
    std::vector<uint8_t> bytes;
};

class DataBuilder {
public:
    DataBuilder();

    // Where the builder finds Debian's fonts; tests may point these elsewhere.
    std::string fontPath;         // stored in the archive as "arial.ttf"
    std::string fontLicensePath;  // its licence, stored beside it
    ArtFonts artFonts;            // used to set the banner and text images

    static std::string configText();
    // The archive's members in archive order; false (with a tagged line on
    // standard error) when a source file is missing or an image fails.
    bool archiveMembers(std::vector<ArchiveMember>& members) const;
    bool writeConfig(const std::string& path) const;
    bool writeArchive(const std::string& path) const;
    bool writeMusic(const std::string& path) const;
    // The desktop icon, "dozivi.png", iconSize pixels square; installed, not
    // read by the show.
    static constexpr const char* iconName = "dozivi.png";
    static constexpr int iconSize = 256;
    bool writeIcon(const std::string& path) const;
    // All three files into the folder, which must exist.
    bool buildAll(const std::string& folder) const;
    // One of them by its name ("demo.xml", "vorsel.zip", "tulvo3.mp3" or the
    // icon);
    // false with a line on standard error for any other name.
    bool build(const std::string& folder, const std::string& name) const;
};

// Writes bytes to a temporary name beside path and renames it over path, so
// neither a failed run nor a reader watching the folder ever sees a half-written
// file under the real name. A file that already holds the same bytes is left
// untouched.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
