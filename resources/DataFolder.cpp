// DataFolder: the search for "demo.xml" and the user's folders. The places
// compiled in are the relative way from the installed bin/ to the installed
// data and the build tree with its data folder.
#include "resources/DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifndef DOZIVI_INSTALLED_DATA_FROM_BIN
#define DOZIVI_INSTALLED_DATA_FROM_BIN "../share/dozivi"
#endif
#ifndef DOZIVI_BUILD_TREE
// Left empty, the build-tree place is never chosen, because placesFor tests the tree for emptiness
// first.
#define DOZIVI_BUILD_TREE ""
#endif
#ifndef DOZIVI_BUILD_DATA
#define DOZIVI_BUILD_DATA ""
#endif

namespace fs = std::filesystem;

const char* const DataFolder::configName = "demo.xml";

namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as a folder; an empty path never
    // does.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Any entry of the name counts, so that a "demo.xml" that cannot be read is
// refused by the show rather than passed over for another folder's.
bool holdsConfig(const std::string& folder) {
    struct stat info;
    // lstat does not follow links, so even a dangling link named demo.xml marks the folder.
    return lstat((folder + "/" + DataFolder::configName).c_str(), &info) == 0;
}

// Whether two paths name the same folder.
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    // The error_code overload gives false instead of throwing when either path cannot be resolved.
    return fs::equivalent(a, b, error);
}

std::string workingDirectoryText() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? "the working directory" : "the working directory (" + here.string() + ")";
}

// An absolute directory from the environment, or "".
std::string environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    // A relative or unset value gives "", so only absolute folders are used.
    return value && value[0] == '/' ? value : "";
}

std::string configHome() {
    const std::string xdg = environmentFolder("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg;
    const std::string home = environmentFolder("HOME");
    return home.empty() ? "" : home + "/.config";
}

// XDG_PICTURES_DIR from the environment, else from the user's
// "user-dirs.dirs" (lines such as XDG_PICTURES_DIR="$HOME/Pictures").
std::string picturesFromXdg() {
    const std::string fromEnvironment = environmentFolder("XDG_PICTURES_DIR");
    if (!fromEnvironment.empty()) return fromEnvironment;
    const std::string config = configHome();
    if (config.empty()) return "";
    std::ifstream dirs(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        // The prefix test comes first, so back() is only reached on a line at least as long as the
        // key.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
        // Strips the key and the closing quote: XDG_PICTURES_DIR="$HOME/Pictures" gives
        // $HOME/Pictures.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is expanded. With HOME at /home/u, $HOME/Pictures becomes
        // /home/u/Pictures.
        if (value.compare(0, 5, "$HOME") == 0) {
            const std::string home = environmentFolder("HOME");
            if (home.empty()) return "";
            value = home + value.substr(5);
        }
        // The first matching line decides, even when its value is refused as relative.
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return "";
}

}  // namespace

std::string DataFolder::runningExecutable() {
    std::error_code error;
    // Linux's procfs link to the running binary; any failure gives "".
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : path.string();
}

DataFolder::Places DataFolder::placesFor(const std::string& given, const std::string& executable) {
    Places places;
    if (!given.empty()) {
        places.given = given;
        return places;
    }
    places.working = ".";
    // Without the executable's path, only the working directory is looked at.
    if (executable.empty()) return places;
    // A program in its build tree looks at that tree's data; an installed
    // one at the data installed with it.
    const std::string tree = DOZIVI_BUILD_TREE;
    // Comparing with tree + "/" keeps a sibling such as tree-old from matching the tree itself.
    if (!tree.empty() && executable.compare(0, tree.size() + 1, tree + "/") == 0) {
        places.buildTree = DOZIVI_BUILD_DATA;
        return places;
    }
    const fs::path bin = fs::path(executable).parent_path();
    // For /usr/local/bin/dozivi this gives /usr/local/bin/../share/dozivi, normalised to
    // /usr/local/share/dozivi.
    places.installed = (bin / DOZIVI_INSTALLED_DATA_FROM_BIN).lexically_normal().string();
    return places;
}

bool DataFolder::find(const Places& places, DataFolder& found, std::string& error) {
    if (!places.given.empty()) {
        if (!holdsConfig(places.given)) {
            error = "no \"" + std::string(configName) + "\" in \"" + places.given +
                    "\", the folder --data names";
            return false;
        }
        // A given folder that is the working directory is kept as "", so file names stay bare.
        found.dataFolder = sameFolder(places.given, ".") ? "" : places.given;
        return true;
    }
    std::vector<std::string> looked;
    // Working directory, then installed data, then build tree: the first holding the config wins.
    for (const std::string* place : {&places.working, &places.installed, &places.buildTree}) {
        if (place->empty()) continue;
        if (holdsConfig(*place)) {
            found.dataFolder = *place == "." || sameFolder(*place, ".") ? "" : *place;
            return true;
        }
        looked.push_back(*place == "." ? workingDirectoryText() : *place);
    }
    error = "cannot find the show's data: no \"" + std::string(configName) + "\" in ";
    for (size_t i = 0; i < looked.size(); ++i)
        error += (i == 0 ? "" : i + 1 == looked.size() ? " or " : ", ") + looked[i];
    error += "; --data DIR names the folder that holds it";
    return false;
}

bool DataFolder::find(const std::string& given, DataFolder& found, std::string& error) {
    return find(placesFor(given, runningExecutable()), found, error);
}

std::string DataFolder::file(const std::string& name) const {
    return dataFolder.empty() ? name : dataFolder + "/" + name;
}

std::string DataFolder::userFolder() const {
    if (isWorkingDirectory()) return "";
    const std::string config = configHome();
    return config.empty() ? "" : config + "/dozivi";
}

std::string DataFolder::userFile(const std::string& name) const {
    const std::string folder = userFolder();
    return folder.empty() ? name : folder + "/" + name;
}

std::string DataFolder::picturesFolder() const {
    if (isWorkingDirectory()) return "";
    const std::string pictures = picturesFromXdg();
    // The XDG folder is used only when it exists as a folder.
    return isFolder(pictures) ? pictures : "";
}

bool makeFolders(const std::string& folder) {
    // An existing folder succeeds without touching the disk. Otherwise the create error is
    // ignored, and the result comes from checking the folder afterwards.
    if (folder.empty() || isFolder(folder)) return true;
    std::error_code error;
    fs::create_directories(folder, error);
    return isFolder(folder);
}
