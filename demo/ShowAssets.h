// What the show loads from its files, with one load that start-up and a
// reload in development mode share: from the archive "vorsel.zip" the cast's
// effects (their meshes, pictures and lights) and the font; from the music
// "tulvo3.mp3" the music itself and the reference run's beat table, read
// from the same bytes on the side. At start a file that cannot be used
// leaves the show without it; on reload it leaves the show as it was. Either
// way it says so in one line.
#pragma once

#include <memory>
#include <string>

#include "demo/RandomState.h"

class BeatTable;
class Font;
class Music;
class ShowCast;
class SoundSystem;
class ZipFileSystem;

class ShowAssets {
public:
    static const char* const archiveName;
    static const char* const musicName;

    // Reads the files in `folder` ("" for the working directory).
    explicit ShowAssets(const std::string& folder = "");
    ~ShowAssets();
    ShowAssets(const ShowAssets&) = delete;
    ShowAssets& operator=(const ShowAssets&) = delete;

    // Opens the archive; with `problem` empty when it can be used. (A reload
    // checks every member first, on the side, so that a damaged one is
    // refused before anything is replaced.)
    std::unique_ptr<ZipFileSystem> openArchive(std::string& problem) const;
    // Makes the cast's effects and the font from `archive`, in place of any
    // before. The effects' inits draw their random layouts from the same
    // numbers every time (as the first load found them).
    void loadCast(ShowCast& cast, ZipFileSystem& archive);
    Font* font() const { return textFont.get(); }

    // Reads the music and, from the same bytes, its beat table at
    // `framesPerSecond`: the music (owned by the caller) or null, with what
    // went wrong in `problem`. The table is replaced only when the music
    // loads; without any music it reads silence.
    Music* loadMusic(SoundSystem* system, int framesPerSecond, std::string& problem);
    // The reference run's beats: those of the music last loaded, silence
    // before any.
    BeatTable* beats() const { return beatTable.get(); }

    // Deletes the font; call while the engine still lists its textures.
    void release();

    // A file of the folder as messages name it: bare in the working
    // directory, else with its folder.
    std::string path(const char* name) const;

private:
    // A beat table for no music: every frame reads silence.
    void silence(int framesPerSecond);

    std::string folder;
    std::unique_ptr<Font> textFont;
    std::unique_ptr<BeatTable> beatTable;
    RandomState castRandom;  // the random numbers as the first load's inits found them
    bool castRandomKept = false;
};
