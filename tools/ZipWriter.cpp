// minizip front end for the data builder.
#include "tools/ZipWriter.h"

#include <cstdio>
#include <cstring>

#include <minizip/zip.h>
#include <zlib.h>

// Closes an archive that was opened but never passed to close(). close() clears archiveFile, so
// the handle is never closed twice.
ZipWriter::~ZipWriter() {
    if (archiveFile) zipClose(static_cast<zipFile>(archiveFile), nullptr);
}

bool ZipWriter::open(const std::string& path) {
    archivePath = path;
    writeFailed = false;
    // APPEND_STATUS_CREATE makes a new archive, replacing any file already at path.
    archiveFile = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archiveFile) std::fprintf(stderr, "zip: cannot create \"%s\"\n", path.c_str());
    return archiveFile != nullptr;
}

bool ZipWriter::add(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!archiveFile) return false;
    zip_fileinfo info;
    // Zeroing clears every attribute and time field not set below, so no stray value varies
    // between builds.
    std::memset(&info, 0, sizeof info);
    // A fixed date keeps the archive byte-identical from build to build.
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_hour = 12;
    zipFile zip = static_cast<zipFile>(archiveFile);
    bool ok = zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_BEST_COMPRESSION) == ZIP_OK;
    // An empty member is still opened and closed, giving a zero-length entry.
    if (ok && !bytes.empty())
        ok = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The member is closed even when opening or writing failed, because the call comes before &&
    // ok.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok) {
        std::fprintf(stderr, "zip: cannot add \"%s\" to \"%s\"\n", name.c_str(),
                     archivePath.c_str());
        // Remembered so that close() reports failure even if the caller ignored this result.
        writeFailed = true;
    }
    return ok;
}

bool ZipWriter::close() {
    if (!archiveFile) return false;
    bool ok = zipClose(static_cast<zipFile>(archiveFile), nullptr) == ZIP_OK;
    archiveFile = nullptr;
    if (!ok) std::fprintf(stderr, "zip: cannot finish \"%s\"\n", archivePath.c_str());
    return ok && !writeFailed;
}
