// The show's command line: `dozivi [--dev] [--help]`. Every option is one row
// of a table (its name, the value it takes if any, its line in the usage and
// what it sets), so an option that takes a value, such as a start time or a
// window size, slots in as one more row with its own reader. Everything is
// checked here, before the program reads "demo.xml" or opens a window.
#pragma once

#include <string>
#include <vector>

class CommandLine {
public:
    bool dev = false;   // development mode
    bool help = false;  // print the usage and end

    // Reads the arguments after the program name. False, with one line in
    // `error`, for an unknown option, an argument that is no option, a missing
    // or unreadable value, or a value given to an option that takes none.
    bool read(const std::vector<std::string>& arguments, std::string& error);

    // What --help prints: the synopsis, then one line per option.
    static std::string usage();
};
