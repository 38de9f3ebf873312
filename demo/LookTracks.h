// The look values as sync tracks: one track of keys for each look value
// (SWAY, FOG, ...), on rows of the music counted from 0 s at a rate the
// tracks file gives (beats per minute x rows per beat). The look of a moment
// is a function of its demo time alone: each value with keys follows its
// track, clamped to its range; a value without keys is the constant one
// ("look.xml", the overlay's NAME VALUE) or its default. So with no keys
// anywhere every frame is drawn as without tracks.
//
// The tracks file, "tracks.rocket" where "look.xml" is, is the XML the sync
// editor reads and writes:
//   <sync rows="N" rowsPerMinute="R"><tracks><track name="FOG">
//     <key row="1100" value="0" interpolation="1"/> ...
//   </track></tracks></sync>
// (interpolation 0 step, 1 linear, 2 smooth, 3 ramp). rowsPerMinute is our
// own; without it the rows run at the music's rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/Look.h"
#include "demo/Track.h"

class FileData;
class LookValues;

class LookTracks {
public:
    static const char* const fileName;  // "tracks.rocket"
    // The largest file read; a larger one is refused before it is read.
    static constexpr uint64_t maxFileBytes = uint64_t(1) << 20;
    // The rows a file may count: over 14 hours at the music's rate.
    static constexpr int maxRows = 1 << 20;
    // What a row rate may be, in rows a minute.
    static constexpr double minRowsPerMinute = 1;
    static constexpr double maxRowsPerMinute = 60000;
    // The rate when neither the file nor the show's settings give one: the
    // music's 147.2 beats per minute at 8 rows a beat.
    static constexpr double fallbackRowsPerMinute = 147.2 * 8;

    // `constants` gives the values of the tracks without keys; it stays the
    // caller's and must outlive this.
    explicit LookTracks(const LookValues& constants);

    // The look at demo time `seconds`.
    Look at(double seconds) const;

    // The tracks, one for each look value in LookValues::entries()'s order.
    static int count();
    // The index of the look value of that name (exact, capitals); -1 for none.
    static int indexOf(const std::string& name);
    static const char* nameOf(int index);
    const Track& track(int index) const { return tracks[static_cast<size_t>(index)]; }
    bool hasKeys() const;
    // The value track `index` gives at `seconds`, clamped to its range, in
    // the look value's own unit (FOG in thousandths).
    double valueAt(int index, double seconds) const;

    // Rows a minute, and a moment as rows and back.
    double rowsPerMinute() const { return rate; }
    double rowAt(double seconds) const { return seconds * rate / 60.0; }
    double secondsAt(double row) const { return row * 60.0 / rate; }
    // The whole row nearest to the moment.
    int nearestRow(double seconds) const;
    // The rate the rows run at when the file gives none (the music's, from
    // the show's settings); a file that gives its own keeps it.
    void setMusicRate(double rowsPerMinute);

    // Sets a key on track `index`, replacing one on its row; a row outside
    // 0 to maxRows - 1 is ignored.
    void setKey(int index, const TrackKey& key);
    // Removes the key on `row` of track `index`; false when there was none.
    bool deleteKey(int index, int row);
    void clearKeys();
    // Counts every change of the keys or the rate, so a reader can tell.
    uint64_t version() const { return changes; }

    // Reads the tracks file at start. A missing file is no keys, without a
    // word; one that cannot be read or used is refused with one line naming
    // it and what is wrong, and the show has no keys.
    void load(const std::string& path);
    // Reads it again (development mode): false, with one line and the tracks
    // as they were, when the new file cannot be used; a file that is gone
    // leaves no keys.
    bool reload(const std::string& path);
    // Whether the tracks came from a file (or were saved to one), so that
    // saving writes the file even when no key is left.
    bool fromFile() const { return hasFile; }
    // Writes every track to the file whole (through a temporary file renamed
    // into place; a symbolic link at the name is left alone). False, with one
    // line, when it cannot.
    bool save(const std::string& path);
    // The file's text as save writes it.
    std::string text() const;

    // Takes the tracks from a file's bytes: false, with what is wrong in
    // `problem` (to follow the file's quoted name), leaving these as they
    // were.
    bool read(const FileData& file, std::string& problem);

private:
    bool readFile(const std::string& path, bool keepOnRefusal);

    const LookValues& constants;
    std::vector<Track> tracks;
    double musicRate = fallbackRowsPerMinute;
    double rate = fallbackRowsPerMinute;
    bool rateFromFile = false;  // the file gave the rate
    int fileRows = 0;           // the rows the file said it had
    bool hasFile = false;
    uint64_t changes = 0;
};
