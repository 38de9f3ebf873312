// Contact sheets of a stepped run: frames shrunk into labelled tiles, twenty
// to a sheet (five across, four down), written as DIR/sheet-NN.png.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/Picture.h"

class TextSetter;

class ReviewSheet {
public:
    static constexpr int columns = 5;
    static constexpr int rows = 4;
    static constexpr int perSheet = columns * rows;
    static constexpr int tileWidth = 320;
    static constexpr int labelHeight = 22;

    // Sheets go into `folder`; frames are width × height.
    ReviewSheet(std::string folder, int width, int height);
    ~ReviewSheet();

    // Adds one frame (packed 0xAARRGGBB, top row first) with its label; a full
    // sheet is written at once. False when a sheet cannot be written.
    bool add(const std::vector<uint32_t>& pixels, const std::string& label);
    // Writes the last, partly filled sheet, if any.
    bool finish();

    int sheetsWritten() const { return written; }
    const std::vector<std::string>& paths() const { return sheetPaths; }

private:
    bool writeSheet();

    std::string folder;
    int frameWidth;
    int frameHeight;
    int tileHeight;
    std::unique_ptr<TextSetter> text;
    std::unique_ptr<Picture> sheet;
    int filled = 0;
    int written = 0;
    std::vector<std::string> sheetPaths;
};
