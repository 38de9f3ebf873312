// The show's command line:
//   dozivi [--fullscreen | --window WxH] [--start S] [--loop] [--volume 0-100]
//          [--mute] [--no-vsync] [--dev] [--sync [HOST:]PORT] [--data DIR] [--help]
// Every option is one row of a table (its name, the value it takes if any, its
// line in the usage and what it sets); each overrides "demo.xml" for the run.
// Everything is checked here, before the program reads "demo.xml" or opens a
// window.
#pragma once

#include <optional>
#include <string>
#include <vector>

// An argument in double quotes for a message: whole up to 40 characters, else
// its first 40 and "...", so a line stays a line however long the argument.
std::string quotedArgument(const std::string& text);

class CommandLine {
public:
    bool dev = false;         // development mode
    bool help = false;        // print the usage and end
    bool fullscreen = false;  // the whole screen at the desktop's resolution
    int windowWidth = 0;      // --window's size; 0 when not given
    int windowHeight = 0;
    std::optional<float> start;  // demo time to start at, seconds
    bool loop = false;           // start again at the end
    std::optional<int> volume;   // percent, 0 to 100
    bool mute = false;
    bool noVsync = false;
    std::string dataFolder;  // --data's folder; "" to look for it
    // A sync editor to connect to (with --dev): host and port.
    bool sync = false;
    std::string syncHost;
    int syncPort = 0;

    // Reads the arguments after the program name. False, with one line in
    // `error`, for an unknown option, an argument that is no option, a missing
    // or unreadable value, a value given to an option that takes none,
    // --fullscreen with --window, or --sync without --dev.
    bool read(const std::vector<std::string>& arguments, std::string& error);

    // What --help prints: the synopsis, then one line per option.
    static std::string usage();
};
