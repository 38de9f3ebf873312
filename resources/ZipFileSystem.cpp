// ZipFileSystem over minizip. Sizes in an archive's directory are untrusted:
// the archive opens only when its directory is of a size worth walking and its
// members together stay within the inflated limit; a member is only allocated
// for when its stated size is within the limit and one its compressed bytes
// could really expand to, and only returned when it reads back whole with a
// matching CRC (reading stops at the stated size, so no member inflates
// further than its directory entry says).
#include "resources/ZipFileSystem.h"

#include <minizip/unzip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/FileData.h"
#include "resources/RegularFile.h"

namespace {

// Deflate cannot expand a byte to more than about 1032; allow some slack for
// block headers so tiny members are never refused.
constexpr uint64_t maxDeflateRatio = 1032;
constexpr uint64_t deflateSlack = 1024;

bool plausibleSize(const unz_file_info64& info, uint64_t archiveSize) {
    const uint64_t size = info.uncompressed_size;
    const uint64_t packed = info.compressed_size;
    if (packed > archiveSize) return false;
    if (info.compression_method == 0) return size == packed;
    if (info.compression_method == Z_DEFLATED)
        return size <= packed * maxDeflateRatio + deflateSlack;
    return false;  // methods minizip cannot inflate
}

// minizip opens its file by name through this; the stream opened already, as
// a regular file, is handed over instead.
voidpf openGivenStream(voidpf stream, const void*, int) { return stream; }

}  // namespace

ZipFileSystem::ZipFileSystem(const std::string& archivePath) : archiveFilePath(archivePath) {
    setSizeLimit(maxMemberBytes);
    RegularFile file(archiveFilePath);
    if (!file.isOpen()) return;
    archiveByteCount = file.size();
    if (archiveByteCount > maxArchiveBytes) {
        refusalText = "is " + mebibytes(archiveByteCount) + ", more than the " +
                      mebibytes(maxArchiveBytes) + " allowed";
        return;
    }
    FILE* stream = file.releaseStream();
    if (!stream) return;
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = openGivenStream;
    functions.opaque = stream;
    // From here minizip owns the stream: closing the archive closes it, and so
    // does an archive that fails to open.
    archiveHandle = unzOpen2_64(archiveFilePath.c_str(), &functions);
    if (archiveHandle && !checkDirectory()) {
        unzClose(static_cast<unzFile>(archiveHandle));
        archiveHandle = nullptr;
    }
}

// The member count comes from the directory's end record, before any entry
// is read; only then is the directory walked to add up the inflated sizes.
bool ZipFileSystem::checkDirectory() {
    unzFile archive = static_cast<unzFile>(archiveHandle);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) return false;
    if (global.number_entry > maxMembers) {
        refusalText = "holds " + std::to_string(global.number_entry) + " members, more than the " +
                      std::to_string(maxMembers) + " allowed";
        return false;
    }
    uint64_t inflated = 0;
    uint64_t members = 0;
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // A member over the member limit is never inflated, so only the
        // others count.
        if (info.uncompressed_size <= sizeLimit()) inflated += info.uncompressed_size;
        if (inflated > maxInflatedBytes) {
            refusalText = "inflates to more than the " + mebibytes(maxInflatedBytes) + " allowed";
            return false;
        }
        if (++members >= maxMembers) break;
    }
    return true;
}

ZipFileSystem::~ZipFileSystem() {
    if (archiveHandle) unzClose(static_cast<unzFile>(archiveHandle));
}

bool ZipFileSystem::checkMembers(std::string& problem, const std::function<bool()>& keepGoing) {
    problem.clear();
    unzFile archive = static_cast<unzFile>(archiveHandle);
    if (!archive) return true;
    std::vector<char> piece(64 * 1024);
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            problem = "has a damaged directory";
            return false;
        }
        const size_t length = std::strlen(name);
        if (length == 0 || name[length - 1] == '/') continue;
        if (info.uncompressed_size > sizeLimit()) {
            problem = "has a member, \"" + std::string(name) + "\", of " +
                      sizeBeyond(info.uncompressed_size, sizeLimit());
            return false;
        }
        // The same tests as read: a believable size, every byte of it, the CRC.
        bool whole = plausibleSize(info, archiveByteCount) && unzOpenCurrentFile(archive) == UNZ_OK;
        if (whole) {
            uint64_t left = info.uncompressed_size;
            while (left > 0) {
                if (keepGoing && !keepGoing()) {
                    unzCloseCurrentFile(archive);
                    return false;
                }
                const unsigned ask =
                    static_cast<unsigned>(left < piece.size() ? left : piece.size());
                const int got = unzReadCurrentFile(archive, piece.data(), ask);
                if (got <= 0) break;
                left -= static_cast<uint64_t>(got);
            }
            whole = left == 0;
            if (unzCloseCurrentFile(archive) != UNZ_OK) whole = false;
        }
        if (!whole) {
            problem = "has a damaged member, \"" + std::string(name) + "\"";
            return false;
        }
    }
    return true;
}

FileData* ZipFileSystem::read(const char* name) {
    forgetRefusal();
    unzFile archive = static_cast<unzFile>(archiveHandle);
    if (!archive || !name) return nullptr;
    // A stored path ending in "/" is a folder entry, not a file.
    const size_t length = std::strlen(name);
    if (length == 0 || name[length - 1] == '/') return nullptr;
    // 2: compare the whole stored path case-insensitively.
    if (unzLocateFile(archive, name, 2) != UNZ_OK) return nullptr;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return nullptr;

    unz_file_info64 info;
    void* buffer = nullptr;
    uint32_t size = 0;
    bool complete = false;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        !refuseSize(name, info.uncompressed_size) && plausibleSize(info, archiveByteCount)) {
        size = static_cast<uint32_t>(info.uncompressed_size);
        buffer = std::malloc(size ? size : 1);
        if (buffer) {
            uint32_t done = 0;
            while (done < size) {
                const int got =
                    unzReadCurrentFile(archive, static_cast<char*>(buffer) + done, size - done);
                if (got <= 0) break;
                done += static_cast<uint32_t>(got);
            }
            complete = done == size;
        }
    }
    // Closing checks the CRC, which minizip only knows once every byte was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK) complete = false;

    FileData* result = complete ? new FileData(name, buffer, size) : nullptr;
    std::free(buffer);
    return result;
}
