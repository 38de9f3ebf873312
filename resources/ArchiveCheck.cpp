// ArchiveCheck: the archive made and checked on the worker, handed over once
// the worker has said it is done.
#include "resources/ArchiveCheck.h"

#include "resources/StopSignals.h"
#include "resources/ZipFileSystem.h"

ArchiveCheck::ArchiveCheck(const std::string& path) : archivePath(path) {
    worker = std::thread([this] { check(); });
}

ArchiveCheck::~ArchiveCheck() {
    stopping.store(true);
    if (worker.joinable()) worker.join();
}

// The archive is kept even when refused: a file system is only destroyed on
// the thread that makes file systems current.
void ArchiveCheck::check() {
    archive = std::make_unique<ZipFileSystem>(archivePath);
    std::string problem = archive->refusal();
    if (problem.empty() && !archive->isOpen()) problem = "cannot be opened";
    const auto keepGoing = [this] { return !stopping.load() && !StopSignals::requested(); };
    if (problem.empty() && !archive->checkMembers(problem, keepGoing) && problem.empty())
        problem = "was not checked to the end";
    why = problem;
    done.store(true, std::memory_order_release);
}

std::unique_ptr<ZipFileSystem> ArchiveCheck::take() {
    if (!finished() || !why.empty()) return nullptr;
    return std::move(archive);
}
