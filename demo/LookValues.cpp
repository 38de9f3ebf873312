// LookValues: the table of names, the strict number reading shared by the
// file and the overlay, and "look.xml" in the overlay's own document form.
#include "demo/LookValues.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/OutputFile.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

// The shortest plain decimal that reads back as the same float: "100", "0.5".
std::string numberText(float value) {
    // Tries 0 to 12 decimals and keeps the first text that strtof reads back as the same float.
    // Example: 0.5 gives "1" at 0 decimals, then "0.5".
    char text[64];
    for (int decimals = 0; decimals <= 12; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

// A plain decimal number and nothing else: digits with an optional sign,
// point and fraction. No blanks, exponents, hexadecimal, inf or nan.
bool readNumber(const std::string& text, float& out) {
    // Accepts one optional sign, then digits with at most one point. ".5" and "5." pass; "1e3", "
    // 1", "1,5", "." and "-" are refused.
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // The length bound is checked after the scan, so only a text made of the accepted characters
    // reaches it.
    if (digits == 0 || text.size() > 32) return false;
    // errno is cleared first, so only this strtof call's range error can refuse the number.
    errno = 0;
    out = std::strtof(text.c_str(), nullptr);
    return errno == 0 && std::isfinite(out);
}

// Text from a file, cut short for a message.
std::string shortened(const std::string& text) {
    const size_t most = 40;
    return text.size() <= most ? text : text.substr(0, most) + "...";
}

// The inclusive range in the value's own unit, as given in refusal messages, for example "0 to
// 400".
std::string rangeText(const LookValues::Entry& entry) {
    return numberText(entry.minimum) + " to " + numberText(entry.maximum);
}

// Accepts either a root named "variables" or the element that findElement finds under another
// root. No document or no root gives null.
const XmlNode* variablesOf(const XmlDocument* document) {
    const XmlNode* root = document ? document->root() : nullptr;
    if (!root) return nullptr;
    return root->name() == "variables" ? root : root->findElement("variables");
}

}  // namespace

const char* const LookValues::fileName = "look.xml";

// Each entry holds the name, unit, default, minimum, maximum, divisor and Look member. The file
// and the overlay use the unit; the Look gets the number divided by the divisor: SWAY's 100
// becomes 1, FOG's 0 to 50 thousandths become 0 to 0.05. This order also fixes LookTracks' indices
// and both files' order.
const std::vector<LookValues::Entry>& LookValues::entries() {
    static const std::vector<Entry> table = {
        {"SWAY", "% of the show's", 100, 0, 400, 100, &Look::sway},
        {"CAMBEAT", "% of the show's", 100, 0, 400, 100, &Look::cameraBeat},
        {"TORUSDIST", "scene units", 201, 50, 600, 1, &Look::torusDistance},
        {"ZOOMBEAT", "scene units", 80, 0, 200, 1, &Look::zoomBeat},
        {"FOV", "degrees", 45, 10, 120, 1, &Look::fov},
        {"FOG", "thousandths a scene unit", 0, 0, 50, 1000, &Look::fog},
        {"FLICKER", "%", 100, 0, 100, 100, &Look::flicker},
        {"FLASHES", "%", 100, 0, 100, 100, &Look::flashes},
    };
    return table;
}

// Exact, case-sensitive match. The pointer is into the static table and stays valid.
const LookValues::Entry* LookValues::find(const std::string& name) {
    for (const Entry& entry : entries())
        if (name == entry.name) return &entry;
    return nullptr;
}

LookValues::LookValues() { reset(); }

// Refills `values` in table order and rebuilds the look from the divided defaults, so 100 / 100
// gives 1 and 201 / 1 gives 201.
void LookValues::reset() {
    values.clear();
    current = Look();
    for (const Entry& entry : entries()) {
        values.push_back(entry.defaultValue);
        current.*entry.member = entry.defaultValue / entry.divisor;
    }
}

float LookValues::value(const std::string& name) const {
    const Entry* entry = find(name);
    // An unknown name gives 0.
    return entry ? values[static_cast<size_t>(entry - entries().data())] : 0.0f;
}

// Refuses an unknown name, or text that is not a plain decimal within the inclusive range.
// Otherwise it stores the number in its unit and its divided form: FLICKER "50" keeps 50 and sets
// the look's flicker to 0.5.
bool LookValues::set(const std::string& name, const std::string& text, std::string& problem) {
    const Entry* entry = find(name);
    if (!entry) {
        problem = "is no look value";
        return false;
    }
    float number = 0;
    if (!readNumber(text, number) || number < entry->minimum || number > entry->maximum) {
        problem = "is not a number from " + rangeText(*entry);
        return false;
    }
    values[static_cast<size_t>(entry - entries().data())] = number;
    current.*entry->member = number / entry->divisor;
    return true;
}

void LookValues::load(const std::string& path) { read(path, false); }

bool LookValues::reload(const std::string& path) { return read(path, true); }

// Without a usable <variables> list, a problem is printed when there is one. load always resets;
// reload resets only when the file is absent, so a refused file keeps the earlier values.
bool LookValues::read(const std::string& path, bool keepOnRefusal) {
    const char* name = path.c_str();
    std::string problem;
    std::unique_ptr<XmlDocument> document(readUserXmlFile(name, maxFileBytes, problem));
    const XmlNode* list = variablesOf(document.get());
    if (document && !list)
        problem = document->root() ? "has no <variables> element" : "cannot be parsed";
    if (!list) {
        // No file at all is the default look, said nothing about.
        if (!problem.empty())
            std::fprintf(
                stderr, "look: \"%s\" %s; %s\n", name, problem.c_str(),
                keepOnRefusal ? "the look stays as it was" : "the show uses the default look");
        if (!keepOnRefusal || problem.empty()) reset();
        // True only for an absent file with no problem; a refused file gives false.
        return problem.empty();
    }
    // Resets before applying, so a value the file leaves out goes back to its default instead of
    // keeping an earlier one.
    reset();
    // One line for each of the first few bad entries, one for the rest.
    const int linesAtMost = 8;
    int refused = 0;
    for (const XmlNode* element : list->children()) {
        if (element->kind() != XmlNodeKind::Element) continue;
        const std::string valueName = element->name();
        const Entry* entry = find(valueName);
        const XmlAttribute* attribute = element->findAttribute("value");
        std::string why;
        if (entry && attribute && set(valueName, attribute->value(), why)) continue;
        if (++refused > linesAtMost) continue;
        if (!entry) {
            std::fprintf(stderr, "look: \"%s\" names %s, which is no look value; it is left out\n",
                         name, shortened(valueName).c_str());
        } else if (!attribute) {
            std::fprintf(stderr, "look: \"%s\" gives %s no \"value\"; %s stays %s\n", name,
                         valueName.c_str(), valueName.c_str(),
                         numberText(entry->defaultValue).c_str());
        } else {
            std::fprintf(stderr, "look: \"%s\" sets %s to \"%s\", which %s; %s stays %s\n", name,
                         valueName.c_str(), shortened(attribute->value()).c_str(), why.c_str(),
                         valueName.c_str(), numberText(entry->defaultValue).c_str());
        }
    }
    if (refused > linesAtMost)
        std::fprintf(stderr,
                     "look: \"%s\" has %d more entries that are left out or stay as they were\n",
                     name, refused - linesAtMost);
    return true;
}

// Writes every value in table order, using the shortest text that reads back as the same float.
std::string LookValues::text() const {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- The show's look values, read at start from the data folder you work in\n"
        "     (the working directory holding demo.xml), else from ~/.config/dozivi.\n"
        "     Each is NAME value=\"NUMBER\"; docs/development-mode.md, \"Look values\",\n"
        "     says what each one moves, its unit and its range. -->\n"
        "<look>\n  <variables>\n";
    for (size_t i = 0; i < entries().size(); ++i)
        text += std::string("    <") + entries()[i].name + " value=\"" + numberText(values[i]) +
                "\"/>\n";
    text += "  </variables>\n</look>\n";
    return text;
}

bool LookValues::save(const std::string& path) const {
    const std::string content = text();
    std::string reason;
    // A link at the name is neither written through nor replaced: it may
    // lead anywhere, and it may be the user's own.
    struct stat info;
    // lstat reports the link itself, so a symbolic link is refused before anything is written.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::fprintf(stderr,
                     "look: cannot write \"%s\": it is a symbolic link, which is left as it is\n",
                     path.c_str());
        return false;
    }
    if (!OutputFile::writeWhole(path, std::vector<uint8_t>(content.begin(), content.end()),
                                reason)) {
        std::fprintf(stderr, "look: cannot write \"%s\": %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// Remembers the last text seen for each name in `followed`, and skips an element whose text is
// unchanged. So a document handed in again and again applies, and reports, only what changed. The
// text is remembered before set, so a bad text is reported once until it changes. Returns the
// names that were applied.
std::vector<std::string> LookValues::follow(const XmlDocument* variables) {
    std::vector<std::string> taken;
    const XmlNode* list = variablesOf(variables);
    if (!list) return taken;
    for (const XmlNode* element : list->children()) {
        const XmlAttribute* attribute = element->findAttribute("value");
        if (element->kind() != XmlNodeKind::Element || !attribute) continue;
        const std::string name = element->name();
        const std::string& text = attribute->value();
        auto seen = followed.begin();
        while (seen != followed.end() && seen->first != name) ++seen;
        if (seen != followed.end() && seen->second == text) continue;
        if (seen == followed.end())
            followed.emplace_back(name, text);
        else
            seen->second = text;

        std::string problem;
        if (set(name, text, problem)) {
            taken.push_back(name);
            continue;
        }
        // For an unknown name, the message lists every known name. For a known name with a bad
        // text, it gives the value that stays.
        const Entry* entry = find(name);
        if (!entry) {
            std::string names;
            for (const Entry& known : entries()) names += std::string(" ") + known.name;
            std::fprintf(stderr, "look: %s %s; the values are%s\n", name.c_str(), problem.c_str(),
                         names.c_str());
        } else {
            std::fprintf(stderr, "look: %s %s %s; %s stays %s\n", name.c_str(), text.c_str(),
                         problem.c_str(), name.c_str(), numberText(value(name)).c_str());
        }
    }
    return taken;
}
