// LookTracks: the eight tracks in the look values' order, the look of a
// moment from them, and the tracks file read whole and checked before any of
// it is taken.
#include "demo/LookTracks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "demo/LookValues.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/OutputFile.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

// The shortest plain decimal that reads back as the same number: "100", "0.5".
std::string numberText(double value, bool asFloat) {
    // Tries 0 to 17 decimals with %.*f and keeps the first text that strtod reads back as the
    // value. With asFloat both sides are rounded to float first, so a float key of 0.1 gives "0.1"
    // rather than the long expansion of its double. Example: 1177.6 gives "1178" at 0 decimals,
    // which reads back differently, then "1177.6", which matches. If no count matches, the
    // 17-decimal text is returned.
    char text[64];
    for (int decimals = 0; decimals <= 17; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        const double back = std::strtod(text, nullptr);
        if (asFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
    }
    return text;
}

// Text from a file, cut short for a message.
std::string shortened(const std::string& text) {
    // Keeps at most 40 characters and marks a cut with "...", so a long attribute or name read
    // from a file stays short in a one-line message.
    const size_t most = 40;
    return text.size() <= most ? text : text.substr(0, most) + "...";
}

// A whole number of decimal digits alone, from 0 to `most`.
bool readWhole(const std::string& text, long most, long& out) {
    // Only digits pass: the empty text, a sign, a blank or a point is refused. Leading zeros are
    // allowed, so "0100" reads as 100.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The bound is inclusive. With maxRows as `most`, rows="1048576" passes; a key row, checked
    // against maxRows - 1, may be at most 1048575.
    if (value > most) return false;
    out = value;
    return true;
}

// A finite decimal number, with an exponent if need be, and nothing else: no
// blanks, hexadecimal, inf or nan.
bool readDecimal(const std::string& text, double& out) {
    // The character filter runs first, so strtod never sees blanks, hexadecimal, inf or nan, since
    // each of those needs a character outside the set.
    if (text.empty() || text.size() > 64 ||
        text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    // errno is cleared so that only this call's range error refuses the number; strtod sets ERANGE
    // on overflow or underflow.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A leftover character refuses texts like "1.2.3" or "1e", where strtod stops early. The float
    // test also refuses a value finite as a double but too large for a float, such as 1e39, since
    // keys are stored as float.
    if (*end != '\0' || errno != 0 || !std::isfinite(value) ||
        !std::isfinite(static_cast<float>(value)))
        return false;
    out = value;
    return true;
}

// Whether the text ends with the root element's end: a file cut short parses
// into a tree that lacks its end, which would pass for a file with fewer keys.
bool endsWithRoot(const FileData& file, const XmlNode& root) {
    // Trailing blanks, tabs and line ends are skipped before the closing tag is compared with the
    // file's last bytes. The min with end keeps the compared tail inside a file shorter than the
    // tag.
    size_t end = file.size();
    const uint8_t* text = file.data();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r' ||
                       text[end - 1] == '\t'))
        --end;
    const std::string close = "</" + root.name() + ">";
    const std::string tail(reinterpret_cast<const char*>(text) + end - std::min(end, close.size()),
                           std::min(end, close.size()));
    if (tail == close) return true;
    // A root written as one self-closing element ("<sync .../>") ends the text when it has no
    // children.
    return root.childCount() == 0 && end >= 2 && text[end - 2] == '/' && text[end - 1] == '>';
}

// Named in the refusal message for an interpolation outside the four single digits that read
// accepts.
const char* const interpolationCodes = "0 step, 1 linear, 2 smooth, 3 ramp";

}  // namespace

const char* const LookTracks::fileName = "tracks.rocket";

// One empty Track for each look value, so track indices follow LookValues::entries(). Only a
// reference to `constants` is kept.
LookTracks::LookTracks(const LookValues& constants)
    : constants(constants), tracks(LookValues::entries().size()) {}

int LookTracks::count() { return static_cast<int>(LookValues::entries().size()); }

int LookTracks::indexOf(const std::string& name) {
    const LookValues::Entry* entry = LookValues::find(name);
    // The index is the pointer's distance from the table's start; find returns a pointer into that
    // same static table.
    return entry ? static_cast<int>(entry - LookValues::entries().data()) : -1;
}

const char* LookTracks::nameOf(int index) {
    return LookValues::entries()[static_cast<size_t>(index)].name;
}

bool LookTracks::hasKeys() const {
    return std::any_of(tracks.begin(), tracks.end(), [](const Track& t) { return !t.empty(); });
}

// A track without keys gives the constant in the value's own unit, not divided. A keyed track is
// evaluated at the row for `seconds` and clamped. Example: FOG keyed to 80 gives 50, its maximum.
double LookTracks::valueAt(int index, double seconds) const {
    const LookValues::Entry& entry = LookValues::entries()[static_cast<size_t>(index)];
    const Track& keyed = track(index);
    if (keyed.empty()) return constants.value(entry.name);
    return std::clamp(keyed.valueAt(rowAt(seconds)), double(entry.minimum), double(entry.maximum));
}

Look LookTracks::at(double seconds) const {
    // Starts from the constants' look, so every value without keys keeps its constant. A keyed
    // value replaces its member with valueAt divided by the entry's divisor: SWAY keyed to 200
    // gives 200 / 100 = 2.
    Look look = constants.look();
    for (int i = 0; i < count(); ++i) {
        if (track(i).empty()) continue;
        const LookValues::Entry& entry = LookValues::entries()[static_cast<size_t>(i)];
        // As the constant value is kept: the number in its unit, then divided.
        look.*entry.member = static_cast<float>(valueAt(i, seconds)) / entry.divisor;
    }
    return look;
}

int LookTracks::nearestRow(double seconds) const {
    // Rounds to the nearest row, then clamps into 0 to maxRows - 1, so a negative time gives row
    // 0. Example at 1177.6 rows a minute: 1 s is 19.63 rows, which gives row 20.
    const double row = std::round(rowAt(seconds));
    return static_cast<int>(std::clamp(row, 0.0, double(maxRows - 1)));
}

void LookTracks::setMusicRate(double rowsPerMinute) {
    // Written as a negated range test, so a NaN rate, for which every comparison is false, is
    // ignored too.
    if (!(rowsPerMinute >= minRowsPerMinute && rowsPerMinute <= maxRowsPerMinute)) return;
    musicRate = rowsPerMinute;
    // A rate the file gave stays in force. A change is counted only when the rate in use actually
    // moves.
    if (rateFromFile || rate == musicRate) return;
    rate = musicRate;
    ++changes;
}

void LookTracks::setKey(int index, const TrackKey& key) {
    // An index or row out of range is dropped without counting a change.
    if (index < 0 || index >= count() || key.row < 0 || key.row >= maxRows) return;
    tracks[static_cast<size_t>(index)].setKey(key);
    ++changes;
}

bool LookTracks::deleteKey(int index, int row) {
    if (index < 0 || index >= count() || !tracks[static_cast<size_t>(index)].deleteKey(row))
        return false;
    ++changes;
    return true;
}

void LookTracks::clearKeys() {
    // Tracks already empty count no change, so version() stays as it was.
    if (!hasKeys()) return;
    for (Track& each : tracks) each.clear();
    ++changes;
}

// Checks the text, the root, its end, rows, rowsPerMinute, <tracks> and then every key, in that
// order. The first failure sets `problem` and returns. Keys build a local vector, and members are
// assigned only after every check has passed.
bool LookTracks::read(const FileData& file, std::string& problem) {
    problem = describeXmlTextProblem(file.data(), file.size());
    if (!problem.empty()) return false;
    // The document is owned here and freed on every return. No document, or one without a root, is
    // "cannot be parsed".
    const std::unique_ptr<XmlDocument> document(parseXmlDocument(&file));
    const XmlNode* root = document ? document->root() : nullptr;
    if (!root) {
        problem = "cannot be parsed";
        return false;
    }
    if (root->name() != "sync") {
        problem = "is no tracks file: its root is <" + shortened(root->name()) + ">, not <sync>";
        return false;
    }
    if (!endsWithRoot(file, *root)) {
        problem = "ends before </sync>";
        return false;
    }

    // rows is required, and it bounds every key's row below.
    const XmlAttribute* rowsGiven = root->findAttribute("rows");
    long rows = 0;
    if (!rowsGiven) {
        problem = "gives <sync> no \"rows\"";
        return false;
    }
    if (!readWhole(rowsGiven->value(), maxRows, rows)) {
        problem = "gives <sync> rows=\"" + shortened(rowsGiven->value()) +
                  "\", which is not a whole number from 0 to " + std::to_string(maxRows);
        return false;
    }
    // Starts at the music's rate, so a file without rowsPerMinute runs at it. A given rate must be
    // a plain decimal within the class's bounds.
    double rowRate = musicRate;
    const XmlAttribute* rateGiven = root->findAttribute("rowsPerMinute");
    if (rateGiven && (!readDecimal(rateGiven->value(), rowRate) || rowRate < minRowsPerMinute ||
                      rowRate > maxRowsPerMinute)) {
        problem = "gives <sync> rowsPerMinute=\"" + shortened(rateGiven->value()) +
                  "\", which is not a number from " + numberText(minRowsPerMinute, false) + " to " +
                  numberText(maxRowsPerMinute, false);
        return false;
    }

    // When <sync> holds more than one <tracks> element, the last one is used.
    const XmlNode* list = nullptr;
    for (const XmlNode* child : root->children())
        if (child->kind() == XmlNodeKind::Element && child->name() == "tracks") list = child;
    if (!list) {
        problem = "has no <tracks> element";
        return false;
    }

    std::vector<Track> read(tracks.size());
    // Marks the tracks already read, so a second <track> of the same name refuses the file.
    std::vector<bool> named(tracks.size(), false);
    for (const XmlNode* element : list->children()) {
        // Text, comments and elements with other names inside <tracks> are passed over.
        if (element->kind() != XmlNodeKind::Element || element->name() != "track") continue;
        const XmlAttribute* nameGiven = element->findAttribute("name");
        if (!nameGiven) {
            problem = "gives a <track> no \"name\"";
            return false;
        }
        const std::string name = nameGiven->value();
        const int index = indexOf(name);
        if (index < 0) {
            problem = "has a track \"" + shortened(name) + "\", which is no look value";
            return false;
        }
        if (named[static_cast<size_t>(index)]) {
            problem = "has the track " + name + " twice";
            return false;
        }
        named[static_cast<size_t>(index)] = true;
        Track& track = read[static_cast<size_t>(index)];
        // Starts below row 0, so a first key on row 0 passes. Key rows must rise strictly: row 5
        // after row 7 is refused, and so is row 5 twice.
        long previous = -1;
        for (const XmlNode* keyElement : element->children()) {
            if (keyElement->kind() != XmlNodeKind::Element || keyElement->name() != "key") continue;
            const XmlAttribute* row = keyElement->findAttribute("row");
            const XmlAttribute* value = keyElement->findAttribute("value");
            const XmlAttribute* interpolation = keyElement->findAttribute("interpolation");
            const char* missing = !row             ? "row"
                                  : !value         ? "value"
                                  : !interpolation ? "interpolation"
                                                   : nullptr;
            if (missing) {
                problem = "gives a key of " + name + " no \"" + missing + "\"";
                return false;
            }
            TrackKey key;
            long at = 0;
            if (!readWhole(row->value(), maxRows - 1, at)) {
                problem = "gives a key of " + name + " row=\"" + shortened(row->value()) +
                          "\", which is not a whole number from 0 to " +
                          std::to_string(maxRows - 1);
                return false;
            }
            // Keys must lie inside the rows the file declares: rows="100" allows keys on rows 0 to
            // 99.
            if (at >= rows) {
                problem = "has a key of " + name + " on row " + std::to_string(at) + ", past its " +
                          std::to_string(rows) + " rows";
                return false;
            }
            if (at <= previous) {
                problem =
                    "has a key of " + name + " on row " + std::to_string(at) +
                    (at == previous ? " twice" : " after one on row " + std::to_string(previous));
                return false;
            }
            previous = at;
            double number = 0;
            if (!readDecimal(value->value(), number)) {
                problem = "gives a key of " + name + " value=\"" + shortened(value->value()) +
                          "\", which is not a finite number";
                return false;
            }
            const std::string code = interpolation->value();
            // Exactly one digit from 0 to 3, which maps to the Interpolation value by subtracting
            // '0'.
            if (code.size() != 1 || code[0] < '0' || code[0] > '3') {
                problem = "gives a key of " + name + " interpolation=\"" + shortened(code) +
                          "\", which is none of " + interpolationCodes;
                return false;
            }
            key.row = static_cast<int>(at);
            // readDecimal has already made sure the number is finite as a float.
            key.value = static_cast<float>(number);
            key.interpolation = static_cast<Interpolation>(code[0] - '0');
            track.setKey(key);
        }
    }

    // The same keys again (the file just saved, read back) are no change.
    if (read != tracks || rowRate != rate) ++changes;
    tracks = std::move(read);
    rate = rowRate;
    // Kept so that a later setMusicRate leaves a file's own rate in place.
    rateFromFile = rateGiven != nullptr;
    // Kept so that text() writes at least as many rows as the file gave.
    fileRows = static_cast<int>(rows);
    return true;
}

bool LookTracks::readFile(const std::string& path, bool keepOnRefusal) {
    const char* name = path.c_str();
    std::string problem;
    // A bare name comes through the current file system, as every by-name
    // read does; a path (the user's folder) from its own folder.
    const size_t slash = path.rfind('/');
    std::unique_ptr<FileData> file;
    // A bare name goes through ::readFile. A path is split after its last slash, so
    // "a/b/tracks.rocket" reads "tracks.rocket" from a folder file system rooted at "a/b/", with
    // the same size limit.
    if (slash == std::string::npos) {
        file.reset(::readFile(name, maxFileBytes));
    } else {
        DirectoryFileSystem folder(path.substr(0, slash + 1));
        folder.setSizeLimit(maxFileBytes);
        file.reset(folder.read(path.c_str() + slash + 1));
    }
    if (!file) {
        // With no file, sizeRefusal's text (if any) is the problem. Otherwise, a name that lstat
        // finds is "cannot be read". A name that lstat does not find leaves `problem` empty, which
        // means the file is absent.
        problem = sizeRefusal(slash == std::string::npos ? name : name + slash + 1);
        struct stat info;
        if (problem.empty() && lstat(name, &info) == 0) problem = "cannot be read";
    } else {
        read(*file, problem);
    }
    // Three outcomes follow: read and taken, absent, or refused with a message.
    if (file && problem.empty()) {
        hasFile = true;
        return true;
    }
    // An absent file clears the keys and goes back to the music's rate. A change is counted only
    // for what actually changes.
    if (!file && problem.empty()) {
        // No file is no keys, said nothing about.
        clearKeys();
        rateFromFile = false;
        if (rate != musicRate) {
            rate = musicRate;
            ++changes;
        }
        hasFile = false;
        return true;
    }
    // On refusal this leaves the tracks untouched; load then clears them, while reload keeps them.
    std::fprintf(stderr, "tracks: \"%s\" %s; %s\n", name, problem.c_str(),
                 keepOnRefusal ? "the tracks stay as they were" : "the show uses no tracks");
    return false;
}

void LookTracks::load(const std::string& path) {
    // After a refusal the show runs with no keys at the music's rate.
    if (readFile(path, false)) return;
    clearKeys();
    rateFromFile = false;
    rate = musicRate;
    hasFile = false;
}

bool LookTracks::reload(const std::string& path) { return readFile(path, true); }

std::string LookTracks::text() const {
    // The editor's rows reach past the show's end and every key.
    int rows = std::max(fileRows, static_cast<int>(std::ceil(rowAt(100))) + 1);
    for (const Track& each : tracks)
        if (!each.empty()) rows = std::max(rows, each.keys().back().row + 1);
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- dozivi's sync tracks, read at start when this file is beside demo.xml: one\n"
        "     track for each look value, keys on rows counted from 0 s at rowsPerMinute;\n"
        "     interpolation 0 step, 1 linear, 2 smooth, 3 ramp. -->\n";
    // The rate is always written, so a saved file fixes the rate it was saved with.
    text += "<sync rows=\"" + std::to_string(rows) + "\" rowsPerMinute=\"" +
            numberText(rate, false) + "\">\n<tracks>\n";
    for (int i = 0; i < count(); ++i) {
        text += std::string("<track name=\"") + nameOf(i) + "\">\n";
        // Every track is written, even one without keys. Values use the shortest text that reads
        // back as the same float.
        for (const TrackKey& key : track(i).keys())
            text += "<key row=\"" + std::to_string(key.row) + "\" value=\"" +
                    numberText(key.value, true) + "\" interpolation=\"" +
                    std::to_string(static_cast<int>(key.interpolation)) + "\"/>\n";
        text += "</track>\n";
    }
    text += "</tracks>\n</sync>\n";
    return text;
}

bool LookTracks::save(const std::string& path) {
    // A link at the name is neither written through nor replaced: it may lead
    // anywhere, and it may be the user's own.
    struct stat info;
    // lstat reports the link itself rather than what it points to, so a link is refused before
    // anything is written.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::fprintf(stderr,
                     "tracks: cannot write \"%s\": it is a symbolic link, which is left as it is\n",
                     path.c_str());
        return false;
    }
    const std::string content = text();
    std::string reason;
    if (!OutputFile::writeWhole(path, std::vector<uint8_t>(content.begin(), content.end()),
                                reason)) {
        std::fprintf(stderr, "tracks: cannot write \"%s\": %s\n", path.c_str(), reason.c_str());
        return false;
    }
    // The file now says the rate.
    hasFile = true;
    // text() always writes rowsPerMinute, so from now on the rate counts as the file's.
    rateFromFile = true;
    return true;
}
