// FileWatcher: one non-blocking inotify descriptor watching the folder; its
// events are matched to the watched names and kept until they settle.
#include "resources/FileWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Writing in place (created, grown) leaves a change open; a close after
// writing or a rename onto the name completes it, and so does the creation of
// anything but a regular file (a folder, a pipe, a symbolic link), which no
// close will follow. Removals change nothing: what is there is still the data
// last reported.
constexpr uint32_t openingEvents = IN_CREATE | IN_MODIFY;
constexpr uint32_t completingEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

FileWatcher::FileWatcher(const std::string& folder, const std::vector<std::string>& names,
                         double settleSeconds)
    : settle(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(settleSeconds))),
      folderPath(folder.empty() ? "." : folder) {
    for (const std::string& name : names) {
        Watched file;
        file.name = name;
        watched.push_back(file);
    }
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        message = std::strerror(errno);
        return;
    }
    if (inotify_add_watch(descriptor, folder.empty() ? "." : folder.c_str(),
                          openingEvents | completingEvents | IN_ONLYDIR) < 0) {
        message = std::strerror(errno);
        close(descriptor);
        descriptor = -1;
    }
}

FileWatcher::~FileWatcher() {
    if (descriptor >= 0) close(descriptor);
}

void FileWatcher::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return;  // EAGAIN: nothing more for now
        const Clock::time_point now = Clock::now();
        for (ssize_t at = 0; at < length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: whatever the files are now is to be looked at.
                for (Watched& file : watched) {
                    file.changed = true;
                    file.complete = true;
                    file.last = now;
                }
                continue;
            }
            if (event->len == 0) continue;
            for (Watched& file : watched) {
                if (file.name != event->name) continue;
                file.changed = true;
                file.complete = (event->mask & completingEvents) != 0 ||
                                ((event->mask & IN_CREATE) && !isRegularFile(file.name));
                file.last = now;
            }
        }
    }
}

bool FileWatcher::isRegularFile(const std::string& name) const {
    struct stat info;
    return lstat((folderPath + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> FileWatcher::settledChanges() {
    std::vector<std::string> names;
    if (descriptor < 0) return names;
    readEvents();
    const Clock::time_point now = Clock::now();
    for (Watched& file : watched) {
        if (!file.changed || !file.complete || now - file.last < settle) continue;
        file.changed = false;
        names.push_back(file.name);
    }
    return names;
}
