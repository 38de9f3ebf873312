// The look values: the show's tunable numbers by name (SWAY, FOG, ...), each
// with its unit, default and range, as the tweak overlay sets them (NAME
// VALUE), as "look.xml" keeps them and as the frame reads them (a Look).
// Values are typed as whole numbers on the overlay, so gains are percentages
// of the show's own and the fog's density is in thousandths.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "demo/Look.h"

class XmlDocument;

class LookValues {
public:
    struct Entry {
        const char* name;
        const char* unit;  // as docs/development-mode.md's table gives it
        float defaultValue;
        float minimum;
        float maximum;
        float divisor;  // the Look holds value / divisor
        float Look::*member;
    };
    // "look.xml": in the working directory when it is the data folder, else
    // in the user's folder (DataFolder::userFile).
    static const char* const fileName;
    // Every value, in the order "look.xml" lists them.
    static const std::vector<Entry>& entries();
    // The entry of that name (exact, capitals), or null.
    static const Entry* find(const std::string& name);

    // The largest "look.xml" read, as for "demo.xml"; a larger one is refused
    // before it is read.
    static constexpr uint64_t maxFileBytes = uint64_t(1) << 20;

    LookValues();

    // What the frame draws with.
    const Look& look() const { return current; }
    float value(const std::string& name) const;
    // Sets one value from its text: a plain decimal number within the entry's
    // range. False, leaving the value as it was, with why in `problem`
    // ("is no look value", "is not a number from 0 to 300").
    bool set(const std::string& name, const std::string& text, std::string& problem);
    // Every value back to its default.
    void reset();

    // Reads "look.xml" (or another file) when it is there: a missing file
    // leaves the defaults without a word; a file that cannot be read (a pipe,
    // a folder, larger than maxFileBytes) or parsed, or has no <variables>
    // element, is refused with one line and the defaults are used; each bad
    // or unknown value in it is refused with one line (eight at most, then
    // one line for the rest) and its default used, the good ones are taken.
    void load(const std::string& path);
    // The same for a file that has changed: one refused as a whole leaves the
    // values as they are (false, with its one line).
    bool reload(const std::string& path);
    // Writes every value to the file whole (through a temporary file renamed
    // into place) in the form load reads; a symbolic link at the name is left
    // alone. False, with one line, when it cannot.
    bool save(const std::string& path) const;
    // The file's text as save writes it.
    std::string text() const;

    // Takes what the overlay's document holds below its <variables> element:
    // each name whose value text changed since the last call is set, a bad
    // one refused with one line (once, until its text changes again).
    // Answers the names set.
    std::vector<std::string> follow(const XmlDocument* variables);

private:
    bool read(const std::string& path, bool keepOnRefusal);

    Look current;
    std::vector<float> values;                                  // by entry
    std::vector<std::pair<std::string, std::string>> followed;  // name, text last taken
};
