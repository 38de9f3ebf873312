/*
 * Parses the show's arguments against a table of options, where each row carries its usage text
 * and a setter that writes into CommandLine. read splits --name=value and looks the name up. When
 * the option takes a value and none was attached, it takes the next argument, then hands the value
 * to the row's setter; once every argument is read it checks the combinations. usage builds the
 * synopsis and the option lines from the same table, so one new row appears in parsing and help
 * alike.
 */
#include "demo/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "demo/Configuration.h"
#include "demo/SyncEditorLink.h"

// The bound is inclusive: a 40-character argument is kept whole, and a 41-character one becomes
// its first 40 and "...".
std::string quotedArgument(const std::string& text) {
    const size_t most = 40;
    return "\"" + (text.size() <= most ? text : text.substr(0, most) + "...") + "\"";
}

namespace {

const auto quoted = quotedArgument;

// One row of the option table; the setter of a row without a value always gets "".
struct Option {
    const char* name;
    const char* value;  // the value's name in the usage, or null for none
    const char* help;
    // Stores what the option says; false when `value` cannot be read, with
    // what it should have been in `error`.
    bool (*set)(CommandLine& line, const std::string& value, std::string& error);
    // The synopsis shows this option and the next as alternatives.
    bool orNext = false;
    // The value may be left out (the option last, or another option next):
    // `set` then gets "".
    bool valueOptional = false;
};

// A whole decimal integer from `low` to `high`, nothing before or after it.
bool readInteger(const std::string& text, long low, long high, long& out) {
    // strtol would skip leading spaces and accept '+', so the first character must be a digit or
    // '-': " 5" and "+5" are refused.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return false;
    // Cleared so that only this call's ERANGE is seen.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // *end shows whether every character was used: "12px" stops at 'p' and is refused.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

bool readSize(CommandLine& line, const std::string& text, std::string& error) {
    // The first 'x' splits the text: "800x600" gives 800 and 600, "800x" leaves an empty height
    // that readInteger refuses, and "1x2x3" fails on "2x3".
    const size_t x = text.find('x');
    long width = 0;
    long height = 0;
    if (x == std::string::npos ||
        !readInteger(text.substr(0, x), 1, Configuration::maxWindowSide, width) ||
        !readInteger(text.substr(x + 1), 1, Configuration::maxWindowSide, height)) {
        error = "--window takes WIDTHxHEIGHT, each from 1 to " +
                std::to_string(Configuration::maxWindowSide) + ", not " + quoted(text);
        return false;
    }
    // Both sides are checked before either is stored, so a refused size leaves the fields as they
    // were.
    line.windowWidth = static_cast<int>(width);
    line.windowHeight = static_cast<int>(height);
    return true;
}

bool readStart(CommandLine& line, const std::string& text, std::string& error) {
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Plain decimals only: no spaces, hexadecimal, "inf" or "nan".
    const bool plain =
        !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    const bool number = plain && *end == '\0' && errno == 0 && std::isfinite(seconds);
    // The bound is inclusive: 3600 and -3600 pass, 3600.5 does not.
    if (!number || std::fabs(seconds) > Configuration::maxStartSeconds) {
        const int limit = static_cast<int>(Configuration::maxStartSeconds);
        error = "--start takes seconds from -" + std::to_string(limit) + " to " +
                std::to_string(limit) + ", not " + quoted(text);
        return false;
    }
    // -0 is 0.
    line.start = seconds == 0 ? 0.0f : static_cast<float>(seconds);
    return true;
}

bool readVolume(CommandLine& line, const std::string& text, std::string& error) {
    long percent = 0;
    // A whole number is required, so "50%" or "50.0" is refused rather than cut short.
    if (!readInteger(text, 0, 100, percent)) {
        error = "--volume takes a whole percentage from 0 to 100, not " + quoted(text);
        return false;
    }
    line.volume = static_cast<int>(percent);
    return true;
}

bool readSync(CommandLine& line, const std::string& text, std::string& error) {
    // Set before the address is read, so it stays set when readAddress refuses; read then returns
    // false.
    line.sync = true;
    // Empty text comes from --sync left without a value or from "--sync=", and both mean the local
    // default.
    if (text.empty()) {
        line.syncHost = "127.0.0.1";
        line.syncPort = SyncEditorLink::defaultPort;
        return true;
    }
    return SyncEditorLink::readAddress(text, line.syncHost, line.syncPort, error);
}

// The row order is the order of the synopsis and of the help lines. --fullscreen's trailing true
// joins it with --window as "[--fullscreen | --window WxH]", and --sync's false, true makes its
// value optional. Each flag lambda returns the true it has just assigned.
const Option options[] = {
    {"--fullscreen", nullptr, "the desktop's whole screen, no mode switch; the picture pillarboxed",
     [](CommandLine& line, const std::string&, std::string&) { return line.fullscreen = true; },
     true},
    {"--window", "WxH", "a window of W by H pixels, each from 1 to 16384", readSize},
    {"--start", "S", "start at S seconds into the show, from -3600 to 3600", readStart},
    {"--loop", nullptr, "at the end, start again from the start, picture and music together",
     [](CommandLine& line, const std::string&, std::string&) { return line.loop = true; }},
    {"--volume", "0-100", "the music's volume in percent (100, as mixed, by default)", readVolume},
    {"--mute", nullptr, "start with the music muted (M unmutes it)",
     [](CommandLine& line, const std::string&, std::string&) { return line.mute = true; }},
    {"--no-vsync", nullptr, "draw without waiting for the display's refresh",
     [](CommandLine& line, const std::string&, std::string&) { return line.noVsync = true; }},
    {"--dev", nullptr, "development mode: keys jump, step and loop; a line of figures",
     [](CommandLine& line, const std::string&, std::string&) { return line.dev = true; }},
    {"--sync", "[HOST:]PORT",
     "with --dev, follow a sync editor there (127.0.0.1:1338 when left out)", readSync, false,
     true},
    {"--data", "DIR", "the folder holding demo.xml, vorsel.zip and tulvo3.mp3",
     [](CommandLine& line, const std::string& folder, std::string& error) {
         // "--data=" and a following empty argument both arrive as "" and are refused.
         if (folder.empty()) error = "--data needs a folder";
         line.dataFolder = folder;
         return !folder.empty();
     }},
    {"--help", nullptr, "print this and end",
     [](CommandLine& line, const std::string&, std::string&) { return line.help = true; }},
};

// An exact, case-sensitive match; a prefix such as "--win" finds nothing.
const Option* find(const std::string& name) {
    for (const Option& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

bool CommandLine::read(const std::vector<std::string>& arguments, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool valueGiven = false;
        // --name=value and --name value are the same.
        const size_t equals = name.find('=');
        // Only arguments beginning with "--" are split, so a bare "a=b" is looked up whole and
        // reported as not an option.
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            // Split at the first '=': "--data=a=b" gives the folder "a=b".
            value = name.substr(equals + 1);
            name.resize(equals);
            valueGiven = true;
        }
        const Option* option = find(name);
        if (!option) {
            // A leading dash, "-h" included, reads as an unknown option; any other word is
            // reported as no option at all.
            error = name.compare(0, 1, "-") == 0 ? "unknown option " + quoted(name)
                                                 : quoted(name) + " is not an option";
            return false;
        }
        // A flag given a value, as in "--loop=yes", is refused rather than ignored.
        if (!option->value && valueGiven) {
            error = name + " takes no value";
            return false;
        }
        // Only a "--" prefix marks the next argument as an option: "--sync 1338 --dev" reads 1338,
        // while "--sync --dev" takes the default.
        const bool nextIsOption =
            i + 1 < arguments.size() && arguments[i + 1].compare(0, 2, "--") == 0;
        if (option->value && !valueGiven && option->valueOptional &&
            (i + 1 >= arguments.size() || nextIsOption)) {
            // Left out: the option's own default.
        } else if (option->value && !valueGiven) {
            // A required value is whatever comes next, even text beginning with "--": "--data
            // --dev" uses "--dev" as the folder.
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value (" + option->value + ")";
                return false;
            }
            value = arguments[++i];
        }
        // Options may repeat, and each repeat overwrites what the earlier one set.
        if (!option->set(*this, value, error)) return false;
    }
    // Checked after the whole loop, so the order of the options does not matter; readSize makes
    // windowWidth at least 1 once --window is read.
    if (fullscreen && windowWidth > 0) {
        error = "--fullscreen and --window exclude each other";
        return false;
    }
    if (sync && !dev) {
        error = "--sync works in development mode: add --dev";
        return false;
    }
    return true;
}

std::string CommandLine::usage() {
    // Laid out as help2man reads it: the man page is made from this.
    std::string text = "Usage: dozivi";
    bool alternative = false;  // the option before showed with `orNext`
    for (const Option& option : options) {
        // Each option opens a bracket unless the one before asked to be joined by " | "; the
        // bracket closes after the last option of a joined run.
        text += alternative ? " | " : " [";
        text += option.name;
        if (option.value) text += std::string(" ") + option.value;
        alternative = option.orNext;
        if (!alternative) text += "]";
    }
    text +=
        "\n\nPlays the show as its \"demo.xml\" sets it up; each option overrides it for\n"
        "this run.\n\nOptions:\n";
    for (const Option& option : options) {
        std::string name = std::string("  ") + option.name;
        if (option.value) name += std::string(" ") + option.value;
        // Pads to 18 columns, with at least two spaces before the help: "  --loop" (8 characters)
        // gets ten spaces, and "  --sync [HOST:]PORT" (20) gets just two.
        name.resize(std::max<size_t>(name.size() + 2, 18), ' ');
        text += name + option.help + "\n";
    }
    text +=
        "\nKeys:\n"
        "Escape, or closing the window, ends the show; Space pauses it; M mutes the\n"
        "music; + and - turn it up and down. --dev adds its own keys.\n"
        "\nFiles:\n"
        "Without --data the show's data (demo.xml, vorsel.zip, tulvo3.mp3) is looked\n"
        "for in the working directory, then in the installed data folder, then in the\n"
        "build tree. The look values (look.xml) are kept in the working directory\n"
        "when it holds the data, else in ~/.config/dozivi; F12's pictures in the\n"
        "working directory when it holds the data, else in the XDG pictures folder.\n";
    return text;
}
