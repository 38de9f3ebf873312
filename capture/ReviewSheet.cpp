// Tiles are box-filtered down from the frame, so thin lines stay visible as
// soft ones instead of vanishing between samples.
#include "capture/ReviewSheet.h"

#include <algorithm>
#include <cstdio>

#include "picture/PngWriter.h"
#include "picture/TextSetter.h"
#include "resources/OutputFile.h"

namespace {

// A fixed system path: when the setter cannot load it, text->ok() is false and tiles get their
// grey strip without a label.
const char* const labelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

// Keeps the frame's aspect: 1920x1080 gives 320 × 1080 / 1920 = 180 rows. The max calls keep the
// divisor and the result at least 1.
ReviewSheet::ReviewSheet(std::string folder, int width, int height)
    : folder(std::move(folder)),
      frameWidth(width),
      frameHeight(height),
      tileHeight(std::max(1, tileWidth * height / std::max(1, width))),
      text(std::make_unique<TextSetter>(labelFont)) {
    if (text->ok()) text->setSize(14, 14);
}

ReviewSheet::~ReviewSheet() = default;

bool ReviewSheet::add(const std::vector<uint32_t>& pixels, const std::string& label) {
    // A frame of the wrong size is refused before the sheet is touched.
    if (pixels.size() != static_cast<size_t>(frameWidth) * frameHeight) return false;
    // Made on the first tile after each write, since writeSheet drops the full sheet: 1600 wide
    // and 4 × (tileHeight + 22) high.
    if (!sheet)
        sheet = std::make_unique<Picture>(columns * tileWidth, rows * (tileHeight + labelHeight));
    // Tiles fill rows left to right: with 7 tiles already placed, the next goes to column 2, row
    // 1.
    const int left = (filled % columns) * tileWidth;
    const int top = (filled / columns) * (tileHeight + labelHeight);

    // Each tile pixel averages the frame pixels whose centres fall in it.
    for (int ty = 0; ty < tileHeight; ++ty) {
        const int y0 = ty * frameHeight / tileHeight;
        // For 1080 frame rows into 180 tile rows each tile row spans 6 frame rows. The max keeps
        // at least one row when the frame is smaller than the tile.
        const int y1 = std::max(y0 + 1, (ty + 1) * frameHeight / tileHeight);
        for (int tx = 0; tx < tileWidth; ++tx) {
            const int x0 = tx * frameWidth / tileWidth;
            const int x1 = std::max(x0 + 1, (tx + 1) * frameWidth / tileWidth);
            float r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* row = pixels.data() + static_cast<size_t>(y) * frameWidth;
                for (int x = x0; x < x1; ++x) {
                    r += static_cast<float>((row[x] >> 16) & 0xff);
                    g += static_cast<float>((row[x] >> 8) & 0xff);
                    b += static_cast<float>(row[x] & 0xff);
                }
            }
            // Divides by the count of summed pixels and by 255, giving channels from 0 to 1; the
            // top byte is never read.
            const float scale = 1.0f / (255.0f * static_cast<float>((y1 - y0) * (x1 - x0)));
            sheet->at(left + tx, top + ty) = Rgb{r * scale, g * scale, b * scale};
        }
    }
    // A grey strip with the label under the tile.
    for (int y = 0; y < labelHeight; ++y)
        for (int x = 0; x < tileWidth; ++x)
            sheet->at(left + x, top + tileHeight + y) = Rgb{0.12f, 0.12f, 0.12f};
    if (text->ok())
        text->draw(*sheet, label, static_cast<float>(left + 6),
                   static_cast<float>(top + tileHeight + labelHeight - 6), Rgb{1, 1, 1});

    // The twentieth tile writes the sheet at once.
    if (++filled == perSheet) return writeSheet();
    return true;
}

// Nothing pending counts as success.
bool ReviewSheet::finish() { return filled == 0 || writeSheet(); }

bool ReviewSheet::writeSheet() {
    char name[32];
    std::snprintf(name, sizeof name, "sheet-%02d.png", written + 1);
    const std::string path = folder + "/" + name;
    // A last sheet that is not full ends after its last row of tiles.
    const int usedRows = (filled + columns - 1) / columns;
    // A partly filled sheet keeps only its used rows: 7 tiles give 2 rows of tileHeight + 22.
    const int height = usedRows * (tileHeight + labelHeight);
    std::vector<uint8_t> rgb = sheet->rgbBytes();
    // Cuts the byte buffer to that height, dropping the empty bottom rows.
    rgb.resize(static_cast<size_t>(sheet->width()) * height * 3);
    const std::vector<uint8_t> png = encodeRgbPng(rgb, sheet->width(), height);
    // Cleared before the write's outcome is known, so a failed sheet's tiles are lost and the next
    // add starts a fresh sheet.
    sheet.reset();
    filled = 0;
    // Stands as the message when encoding gives no bytes and writeWhole is never called.
    std::string reason = "cannot encode the picture";
    if (png.empty() || !OutputFile::writeWhole(path, png, reason)) {
        std::fprintf(stderr, "dozivi-capture: cannot write \"%s\": %s\n", path.c_str(),
                     reason.c_str());
        return false;
    }
    // Counted only on success, so a failed sheet's number is used again by the next one.
    ++written;
    sheetPaths.push_back(path);
    return true;
}
