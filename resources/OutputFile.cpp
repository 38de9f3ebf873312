// Temporary files beside their destination, created exclusively and renamed
// into place.
#include "resources/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// The longest file name Linux file systems take.
constexpr size_t maxNameBytes = 255;
constexpr const char* suffix = ".partial";
constexpr size_t randomLength = 6;

std::string randomText() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    std::string text;
    for (size_t i = 0; i < randomLength; ++i) text += letters[device() % (sizeof letters - 1)];
    return text;
}

// The destination's name, cut so the temporary name stays within the limit,
// never inside a UTF-8 character.
std::string stemOf(const std::string& name) {
    const size_t room = maxNameBytes - 2 - randomLength - std::strlen(suffix);
    if (name.size() <= room) return name;
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// The temporary files open now. Ways of ending that skip the destructors
// (exit called from inside a library, as Xlib does when the display goes
// away, or a stop signal the program could not answer in time) still remove
// them. The list is shared with the thread that ends the program on a
// signal; a file is listed before it is created and forgotten after it is
// gone, under the lock, so what that thread removes is everything there is.
std::vector<std::string>& openTemporaries() {
    static std::vector<std::string>* files = new std::vector<std::string>;
    return *files;
}

std::mutex& temporariesLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

extern "C" void removeOpenTemporaries() {
    std::lock_guard<std::mutex> hold(temporariesLock());
    for (const std::string& file : openTemporaries()) std::remove(file.c_str());
}

void forget(const std::string& file) {
    std::lock_guard<std::mutex> hold(temporariesLock());
    std::vector<std::string>& files = openTemporaries();
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

int64_t changeTime(const struct stat& info) {
    return static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

bool writeAll(int descriptor, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(descriptor, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const std::string& what) {
    message = what;
    return false;
}

bool OutputFile::create(const std::string& path) {
    discard();
    message.clear();
    replacedOther = otherWriting = false;
    destinationPath = path;
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return fail(std::strerror(EISDIR));
    namePrefix = "." + stemOf(name) + ".";

    struct stat info;
    destinationExisted = lstat(path.c_str(), &info) == 0;
    if (destinationExisted) {
        destinationDevice = info.st_dev;
        destinationInode = info.st_ino;
        destinationChange = changeTime(info);
    }

    // O_EXCL fails on anything already at the name, a symbolic link included
    // (dangling or not), so nothing of anyone else's is ever opened.
    static const bool removedAtExit = std::atexit(removeOpenTemporaries) == 0;
    (void)removedAtExit;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + namePrefix + randomText() + suffix;
        std::lock_guard<std::mutex> hold(temporariesLock());
        fileDescriptor =
            open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fileDescriptor >= 0) {
            temporary = candidate;
            flock(fileDescriptor, LOCK_EX | LOCK_NB);
            openTemporaries().push_back(temporary);
            return true;
        }
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
    return fail("no free temporary name");
}

bool OutputFile::commit() {
    if (fileDescriptor < 0) return fail("nothing to write");
    if (fsync(fileDescriptor) != 0) {
        const int syncError = errno;
        discard();
        return fail(std::strerror(syncError));
    }

    // Commits into one folder take turns (a lock on the folder itself), so of
    // two runs finishing together the first sees the other still writing and
    // the second sees the first's file already in place, never both the same.
    const int turn =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (turn >= 0) flock(turn, LOCK_EX);
    // Another run writing the same destination holds the lock on its own
    // temporary file; a file left behind by a run that ended holds none. This
    // file keeps its lock until it has been renamed.
    if (DIR* entries = opendir(folder.empty() ? "." : folder.c_str())) {
        const size_t length = namePrefix.size() + randomLength + std::strlen(suffix);
        const std::string own = temporary.substr(folder.size());
        while (const dirent* entry = readdir(entries)) {
            const std::string other = entry->d_name;
            if (other.size() != length || other == own ||
                other.compare(0, namePrefix.size(), namePrefix) != 0 ||
                other.compare(length - std::strlen(suffix), std::string::npos, suffix) != 0)
                continue;
            const int held =
                open((folder + other).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (held < 0) continue;
            if (flock(held, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) otherWriting = true;
            close(held);
        }
        closedir(entries);
    }
    struct stat info;
    const bool exists = lstat(destinationPath.c_str(), &info) == 0;
    replacedOther =
        exists && (!destinationExisted || info.st_dev != destinationDevice ||
                   info.st_ino != destinationInode || changeTime(info) != destinationChange);

    const bool renamed = std::rename(temporary.c_str(), destinationPath.c_str()) == 0;
    const int renameError = errno;
    if (turn >= 0) close(turn);  // the folder's turn ends with it
    if (!renamed) {
        discard();
        return fail(std::strerror(renameError));
    }
    forget(temporary);
    temporary.clear();
    // The bytes are on disk already (fsync), so closing cannot lose them.
    close(fileDescriptor);
    fileDescriptor = -1;
    return true;
}

bool OutputFile::append(const std::vector<uint8_t>& bytes) {
    if (fileDescriptor < 0) return fail("nothing to write");
    if (!writeAll(fileDescriptor, bytes.data(), bytes.size())) return fail(std::strerror(errno));
    return true;
}

bool OutputFile::commitAsNew(const std::string& destination) {
    if (fileDescriptor < 0) return fail("nothing to write");
    if (fsync(fileDescriptor) != 0) {
        const int syncError = errno;
        discard();
        return fail(std::strerror(syncError));
    }
    // A second link fails on anything at the name, so nothing is replaced;
    // the temporary name then goes, leaving the file under the new one.
    if (link(temporary.c_str(), destination.c_str()) != 0) {
        const int linkError = errno;
        if (linkError != EEXIST) discard();
        return fail(std::strerror(linkError));
    }
    std::remove(temporary.c_str());
    forget(temporary);
    temporary.clear();
    close(fileDescriptor);
    fileDescriptor = -1;
    destinationPath = destination;
    return true;
}

void OutputFile::removeOpenTemporariesForGood() {
    // Never unlocked: the process ends right after this.
    temporariesLock().lock();
    for (const std::string& file : openTemporaries()) std::remove(file.c_str());
}

void OutputFile::discard() {
    if (fileDescriptor >= 0) {
        close(fileDescriptor);
        fileDescriptor = -1;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        forget(temporary);
        temporary.clear();
    }
}

bool OutputFile::writeWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                            std::string& error) {
    OutputFile file;
    if (!file.create(path) || !writeAll(file.descriptor(), bytes.data(), bytes.size())) {
        error = file.error().empty() ? std::strerror(errno) : file.error();
        return false;
    }
    if (!file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}
