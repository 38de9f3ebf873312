// ShowAssets: the archive's effects and font, the music and its beats, each
// loaded the same way at start and on reload.
#include "demo/ShowAssets.h"

#include "clock/ShowClock.h"
#include "demo/BeatTable.h"
#include "demo/ShowCast.h"
#include "engine/Engine.h"
#include "overlay/Font.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"
#include "sound/SoundSystem.h"
#include "sound/SpectrumTrace.h"

const char* const ShowAssets::archiveName = "vorsel.zip";
const char* const ShowAssets::musicName = "tulvo3.mp3";

ShowAssets::ShowAssets(const std::string& folder) : folder(folder) {}
ShowAssets::~ShowAssets() = default;

std::unique_ptr<ZipFileSystem> ShowAssets::openArchive(std::string& problem) const {
    // The archive is returned even when it has a problem; callers must check `problem`. Its own
    // refusal comes first, and a plain failure to open is named "cannot be opened".
    auto archive = std::make_unique<ZipFileSystem>(path(archiveName));
    problem = archive->refusal();
    if (problem.empty() && !archive->isOpen()) problem = "cannot be opened";
    return archive;
}

void ShowAssets::loadCast(ShowCast& cast, ZipFileSystem& archive) {
    // The old effects and font are freed before the new ones are made from the archive.
    cast.destroy();
    textFont.reset();
    // The first load saves the random state its inits start from, and every later load puts it
    // back, so each reload draws the same layouts.
    if (castRandomKept)
        castRandom.restore();
    else
        castRandom.save();
    castRandomKept = true;

    // Every image the load decodes counts against one budget.
    resetImageBudget();
    // The archive is the current file system only while the font and the cast load; the one before
    // is put back afterwards.
    FileSystem* before = currentFileSystem();
    setCurrentFileSystem(&archive);
    textFont.reset(loadFont("arial.ttf", "", 0, 24));
    cast.create(*currentEngine());
    setCurrentFileSystem(before);
}

Music* ShowAssets::loadMusic(SoundSystem* system, int framesPerSecond, std::string& problem) {
    problem.clear();
    FileData* file = nullptr;
    // With no folder, the music is read from the working directory; otherwise a directory file
    // system with the same size limit reads it.
    if (folder.empty()) {
        file = readFile(musicName, maxMusicFileBytes);
    } else {
        DirectoryFileSystem files(folder);
        files.setSizeLimit(maxMusicFileBytes);
        file = files.read(musicName);
    }
    if (!file) {
        // A size refusal explains the failure better than the plain "cannot be read".
        const std::string refusal = sizeRefusal(musicName);
        problem = refusal.empty() ? "cannot be read" : refusal;
        // A table from an earlier load is kept; silence is made only when there is no table yet.
        if (!beatTable) silence(framesPerSecond);
        return nullptr;
    }
    Music* music = system ? system->load(file) : nullptr;
    std::unique_ptr<SpectrumTrace> trace;
    // The trace reads the same bytes and is opened before the file is deleted, and only when the
    // music itself loaded.
    if (music) trace = SpectrumTrace::open(file->data(), file->size(), ShowClock::mixRate);
    delete file;
    if (!music) {
        problem = "cannot be played";
        if (!beatTable) silence(framesPerSecond);
        return nullptr;
    }
    // The table is replaced only on success, at the given frame rate.
    beatTable = std::make_unique<BeatTable>(std::move(trace), framesPerSecond, ShowClock::mixRate);
    return music;
}

void ShowAssets::silence(int framesPerSecond) {
    beatTable = std::make_unique<BeatTable>(nullptr, framesPerSecond, ShowClock::mixRate);
}

void ShowAssets::release() { textFont.reset(); }

std::string ShowAssets::path(const char* name) const {
    // For example, folder "data" gives "data/tulvo3.mp3", and no folder gives the bare
    // "tulvo3.mp3".
    return folder.empty() ? name : folder + "/" + name;
}
