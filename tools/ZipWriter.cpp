// minizip front end for the data builder.
#include "tools/ZipWriter.h"

#include <cstdio>
#include <cstring>

#include <minizip/zip.h>
#include <zlib.h>

ZipWriter::~ZipWriter() {
    if (file_) zipClose(static_cast<zipFile>(file_), nullptr);
}

bool ZipWriter::open(const std::string& path) {
    path_ = path;
    failed_ = false;
    file_ = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!file_) std::fprintf(stderr, "zip: cannot create \"%s\"\n", path.c_str());
    return file_ != nullptr;
}

bool ZipWriter::add(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!file_) return false;
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    // A fixed date keeps the archive byte-identical from build to build.
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_hour = 12;
    zipFile zip = static_cast<zipFile>(file_);
    bool ok = zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_BEST_COMPRESSION) == ZIP_OK;
    if (ok && !bytes.empty())
        ok = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok) {
        std::fprintf(stderr, "zip: cannot add \"%s\" to \"%s\"\n", name.c_str(), path_.c_str());
        failed_ = true;
    }
    return ok;
}

bool ZipWriter::close() {
    if (!file_) return false;
    bool ok = zipClose(static_cast<zipFile>(file_), nullptr) == ZIP_OK;
    file_ = nullptr;
    if (!ok) std::fprintf(stderr, "zip: cannot finish \"%s\"\n", path_.c_str());
    return ok && !failed_;
}
