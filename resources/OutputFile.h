// A file written whole (a capture, a still, the show's data files): made under
// a temporary name in its destination's folder and renamed over the
// destination only when complete, so a reader of the destination sees the old
// file or the whole new one, never a part.
//
// The temporary name is unique to the run (".NAME.XXXXXX.partial", NAME cut
// short when the whole would pass the file system's 255 bytes) and the file is
// created new and exclusive: whatever already stands at a name (a file, a
// folder, a symbolic link planted there) is never opened, followed or
// truncated; another name is drawn instead. While it is open the file holds a
// lock, by which other runs writing the same destination are told apart from
// files left behind. A file still open when the program exits (exit called
// inside a library) is removed then.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // an uncommitted file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for `destination`, open for reading and
    // writing. False, with error() saying why ("No such file or directory").
    bool create(const std::string& destination);
    // Writes the bytes at the end of the open file. False, with error(),
    // when they could not all be written.
    bool append(const std::vector<uint8_t>& bytes);
    // Closes the file and renames it over the destination. False, with
    // error(), when either fails; the temporary file is then removed.
    bool commit();
    // Gives the finished file the name `destination` (any name in the same
    // folder) only when nothing stands there yet, and closes it. False with
    // error() "File exists" when something does: the file then stays open,
    // to be given another name or discarded.
    bool commitAsNew(const std::string& destination);
    // Closes and removes the temporary file, if any.
    void discard();

    // The open file's descriptor, -1 when none.
    int descriptor() const { return fileDescriptor; }
    const std::string& temporaryPath() const { return temporary; }
    const std::string& destination() const { return destinationPath; }
    const std::string& error() const { return message; }

    // After commit: the destination was made or changed by someone else
    // while this file was written (another run finished first, and this
    // file has replaced its output).
    bool replacedAnotherWrite() const { return replacedOther; }
    // After commit: another run is still writing the same destination and
    // will replace this file when it finishes.
    bool anotherStillWriting() const { return otherWriting; }

    // The bytes as one file at `path`, through a temporary file as above.
    // False, with `error` saying why; nothing is left at the temporary name
    // and an earlier file at `path` stays as it was.
    static bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error);

    // Removes every temporary file open in the process and keeps any more
    // from being made: for a program about to end at once (from any thread).
    static void removeOpenTemporariesForGood();

private:
    bool fail(const std::string& what);

    std::string destinationPath;
    std::string temporary;
    std::string folder;      // the destination's folder, "" for the working one
    std::string namePrefix;  // ".NAME." as every run's temporary name starts
    std::string message;
    int fileDescriptor = -1;
    bool destinationExisted = false;  // and its identity when created:
    dev_t destinationDevice = 0;
    ino_t destinationInode = 0;
    int64_t destinationChange = 0;  // its status change time, in nanoseconds
    bool replacedOther = false;
    bool otherWriting = false;
};
