// Where the show's files are, whichever folder a program starts in, and where
// the user's own files go. The folder holding "demo.xml" is looked for in
// order: the folder given on the command line (--data), the working
// directory, the installed data folder (share/dozivi beside the executable's
// bin/ under the install prefix), and, for a program run from its build
// tree, that tree's data folder.
//
// The installed folder is shared and read-only: the user's look values and
// tracks go to the working directory when it is the data folder, else to
// $XDG_CONFIG_HOME/dozivi (~/.config/dozivi); pictures to the working
// directory when it is the data folder, else to the XDG pictures folder when
// there is one, else to the working directory.
#pragma once

#include <string>
#include <vector>

class DataFolder {
public:
    static const char* const configName;  // "demo.xml", the file that marks the folder

    // The folders a program looks at, in order; an empty one is skipped.
    struct Places {
        std::string given;      // --data's folder
        std::string working;    // the working directory, "."
        std::string installed;  // PREFIX/share/dozivi
        std::string buildTree;  // the build tree's data folder
    };

    // The places for a program at `executable` (its absolute path) given
    // `given` with --data ("" for none). With --data only that folder is
    // looked at; the installed folder is derived from the executable's own
    // place, so an install under any prefix finds its data; the build tree's
    // folder is looked at only by a program inside that tree.
    static Places placesFor(const std::string& given, const std::string& executable);
    // This process's executable ("/proc/self/exe" resolved), "" when unknown.
    static std::string runningExecutable();

    // The first place holding "demo.xml": true with `found` set; false with
    // one line in `error` naming every place looked.
    static bool find(const Places& places, DataFolder& found, std::string& error);
    // find() on this program's places.
    static bool find(const std::string& given, DataFolder& found, std::string& error);

    // The data folder, "" for the working directory (file names then stay
    // bare in messages, as the show has always named them).
    const std::string& folder() const { return dataFolder; }
    // A data file's path: "demo.xml" or "FOLDER/demo.xml".
    std::string file(const std::string& name) const;
    bool isWorkingDirectory() const { return dataFolder.empty(); }

    // Where the user's look values and tracks go ("" for the working
    // directory); made on first save.
    std::string userFolder() const;
    // A user file's path, e.g. userFile("look.xml").
    std::string userFile(const std::string& name) const;
    // Where pictures go ("" for the working directory).
    std::string picturesFolder() const;

private:
    std::string dataFolder;
};

// Makes `folder` and its parents as needed; true when it exists afterwards.
bool makeFolders(const std::string& folder);
