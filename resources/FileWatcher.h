// Watches files of a folder by name (inotify on the folder, so a file renamed
// over one of the names is seen as well as one rewritten in place) and tells
// of each change once it is complete and has settled: the last writer closed
// the file, or a finished file was renamed into place, or something other
// than a regular file was made there, and nothing more has happened to that
// name for the settle time. A file still being written is never reported.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class FileWatcher {
public:
    using Clock = std::chrono::steady_clock;

    // Watches `names` (plain file names) in `folder`. When the folder cannot
    // be watched, isWatching is false and error() says why.
    FileWatcher(const std::string& folder, const std::vector<std::string>& names,
                double settleSeconds = 0.2);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    bool isWatching() const { return descriptor >= 0; }
    const std::string& error() const { return message; }

    // Reads what has happened since the last call without waiting, and
    // answers the names whose change is complete and settled by now, each
    // once, in the order they were given.
    std::vector<std::string> settledChanges();

private:
    struct Watched {
        std::string name;
        bool changed = false;   // something happened since it was last reported
        bool complete = false;  // the last thing was a close after writing or a rename here
        Clock::time_point last;
    };

    void readEvents();
    bool isRegularFile(const std::string& name) const;

    std::vector<Watched> watched;
    Clock::duration settle;
    std::string folderPath;
    int descriptor = -1;
    std::string message;
};
