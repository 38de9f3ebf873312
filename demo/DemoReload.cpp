// Development mode: the show's three files and "look.xml" watched in the
// working directory and loaded again once a change to one has settled. The
// new file is checked whole first (the archive on the side, while the show
// plays on); one that cannot be used leaves the old data playing and says so
// in one line. After a load the show goes back to the frame it showed,
// exactly as a jump reaches it, held still or looping as it was.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "demo/Configuration.h"
#include "demo/Demo.h"
#include "overlay/Font.h"
#include "resources/ArchiveCheck.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/FileWatcher.h"
#include "resources/Image.h"
#include "resources/XmlDocument.h"
#include "resources/ZipFileSystem.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"
#include "sound/SpectrumTrace.h"

namespace {

const char* const settingsName = "demo.xml";
const char* const archiveName = "vorsel.zip";
const char* const musicName = "tulvo3.mp3";
const char* const lookFile = "look.xml";

// What a refused file leaves the show with.
const char* const keptData = "the show goes on with the data it has";

}  // namespace

void Demo::startWatching() {
    watcher = std::make_unique<FileWatcher>(
        ".", std::vector<std::string>{settingsName, archiveName, musicName, lookFile});
    if (!watcher->isWatching()) {
        std::fprintf(stderr, "demo: cannot watch the show's files (%s); they load only at start\n",
                     watcher->error().c_str());
        watcher.reset();
    }
}

void Demo::reloadChangedFiles() {
    if (!watcher) return;
    std::vector<std::string> changed = watcher->settledChanges();
    // A changed archive is checked on the side; a newer change starts again.
    for (const std::string& name : changed)
        if (name == archiveName) archiveCheck = std::make_unique<ArchiveCheck>(archiveName);
    std::unique_ptr<ArchiveCheck> checked;
    if (archiveCheck && archiveCheck->finished()) checked = std::move(archiveCheck);
    changed.erase(std::remove(changed.begin(), changed.end(), archiveName), changed.end());
    if (changed.empty() && !checked) return;

    const auto started = std::chrono::steady_clock::now();
    const int64_t frame = frameShown();
    std::string names;
    for (const std::string& name : changed) {
        const bool loaded = name == settingsName ? reloadSettings()
                            : name == musicName  ? reloadMusic()
                                                 : lookValues.reload(lookFile);
        if (loaded) names += (names.empty() ? "" : ", ") + name;
    }
    if (checked) {
        std::unique_ptr<ZipFileSystem> archive = checked->take();
        if (!archive)
            std::fprintf(stderr, "demo: \"%s\" %s; %s\n", archiveName, checked->problem().c_str(),
                         keptData);
        else if (reloadArchive(std::move(archive)))
            names += (names.empty() ? "" : ", ") + std::string(archiveName);
    }
    if (names.empty()) return;
    // The same moment again, with the new data; a held picture stays held.
    const auto reaching = std::chrono::steady_clock::now();
    reachFrame(frame);
    if (frozen) frozenFrame = frame;
    reloaded = names;
    reloadStarted = started;
    reloadReachSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reaching).count();
}

bool Demo::reloadSettings() {
    Configuration settings;
    // A refusal is the one line the reading wrote; the settings stay.
    XmlDocument* document = readSettings(settings);
    if (!document) return false;
    delete config;
    config = document;
    // The window stays as it was opened.
    if (settings.width != screenWidth || settings.height != screenHeight ||
        settings.fullscreen != fullscreen || settings.vsync != vsync)
        std::fprintf(stderr,
                     "demo: \"%s\": the window's size, full screen and vsync change at the "
                     "next start\n",
                     settingsName);
    // How the reference run starts: its camera and its first scene.
    startCamera.stereo = settings.stereo;
    startCamera.focalLength = settings.focalLength;
    startCamera.leftColour = settings.leftColour;
    startCamera.rightColour = settings.rightColour;
    startCamera.eyeSeparation = settings.focalLength * 0.05f;
    startScene = settings.scene;
    startCameraMode = settings.cameraMode;
    return true;
}

bool Demo::reloadArchive(std::unique_ptr<ZipFileSystem> archive) {
    // The kept device states may name textures about to go.
    if (frozenDeviceKept) {
        releaseDeviceState();
        frozenDeviceKept = false;
    }
    releaseDeviceState();
    cast.destroy();
    delete font;
    font = nullptr;

    resetImageBudget();
    FileSystem* before = currentFileSystem();
    setCurrentFileSystem(archive.get());
    createCast();
    setCurrentFileSystem(before);

    rehearse();
    startRandom.save();
    keepDeviceState();
    return true;
}

bool Demo::reloadMusic() {
    if (!soundSystem) return false;
    FileData* file = readFile(musicName, maxMusicFileBytes);
    if (!file) {
        const std::string refusal = sizeRefusal(musicName);
        std::fprintf(stderr, "demo: \"%s\" %s; %s\n", musicName,
                     refusal.empty() ? "cannot be read" : refusal.c_str(), keptData);
        return false;
    }
    Music* fresh = soundSystem->load(file);
    std::unique_ptr<SpectrumTrace> trace;
    if (fresh) trace = SpectrumTrace::open(file->data(), file->size(), ShowClock::mixRate);
    delete file;
    if (!fresh) {
        std::fprintf(stderr, "demo: \"%s\" cannot be played; %s\n", musicName, keptData);
        return false;
    }
    if (music) music->stop();
    delete music;
    music = fresh;
    beatTable = std::make_unique<BeatTable>(std::move(trace), referenceRate(), ShowClock::mixRate);
    // As at start: playing, paused until the show says otherwise; the jump
    // after puts it at the moment.
    music->play();
    music->setPaused(true);
    musicPaused = true;
    return true;
}
