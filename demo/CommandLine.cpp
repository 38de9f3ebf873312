#include "demo/CommandLine.h"

#include <algorithm>

namespace {

struct Option {
    const char* name;
    const char* value;  // the value's name in the usage, or null for none
    const char* help;
    // Stores what the option says; false when `value` cannot be read, with
    // what it should have been in `error`.
    bool (*set)(CommandLine& line, const std::string& value, std::string& error);
};

const Option options[] = {
    {"--dev", nullptr, "development mode: keys jump, step and loop; a line of figures",
     [](CommandLine& line, const std::string&, std::string&) { return line.dev = true; }},
    {"--help", nullptr, "print this and end",
     [](CommandLine& line, const std::string&, std::string&) { return line.help = true; }},
};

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
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            valueGiven = true;
        }
        const Option* option = find(name);
        if (!option) {
            error = name.compare(0, 1, "-") == 0 ? "unknown option \"" + name + "\""
                                                 : "\"" + name + "\" is not an option";
            return false;
        }
        if (!option->value && valueGiven) {
            error = name + " takes no value";
            return false;
        }
        if (option->value && !valueGiven) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value (" + option->value + ")";
                return false;
            }
            value = arguments[++i];
        }
        if (!option->set(*this, value, error)) return false;
    }
    return true;
}

std::string CommandLine::usage() {
    std::string text = "usage: dozivi";
    for (const Option& option : options)
        text += std::string(" [") + option.name +
                (option.value ? std::string(" ") + option.value : "") + "]";
    text += "\nPlays the show as \"demo.xml\" in the working directory sets it up.\n";
    for (const Option& option : options) {
        std::string name = std::string("  ") + option.name;
        if (option.value) name += std::string(" ") + option.value;
        name.resize(std::max<size_t>(name.size() + 2, 10), ' ');
        text += name + option.help + "\n";
    }
    return text;
}
