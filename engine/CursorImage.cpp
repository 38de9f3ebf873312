// The pointer picture and its conversion into SDL's data and mask bits.
#include "engine/CursorImage.h"

#include <cstdio>
#include <cstring>

namespace {

// 32 rows of up to 32 columns (missing columns are blank), then the hot spot.
const char* const cursorPicture[] = {
    " XXX",
    " X..X",
    " X..X",
    "  X..XXXXX",
    "  X..X..X.XXX",
    "   X..X..X.X.X",
    "   X..........X",
    " XXXX.........X",
    "X..XX.........X",
    "X....X........X",
    " XX...........X",
    "   XX.........X",
    "     X........",
    "      X.....",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "1,0",
};
constexpr int pictureSize = 32;
static_assert(sizeof(cursorPicture) / sizeof(cursorPicture[0]) == pictureSize + 1,
              "32 picture rows and the hot-spot line");

}  // namespace

void buildCursorImage(uint8_t* data, uint8_t* mask, int& hotX, int& hotY) {
    // Both buffers are zeroed first because the loop only ORs bits in; blanks and any other
    // character then stay clear in data and mask.
    std::memset(data, 0, cursorImageBytes);
    std::memset(mask, 0, cursorImageBytes);
    for (int row = 0; row < pictureSize; ++row) {
        const char* text = cursorPicture[row];
        // Stops at each row's terminating NUL, so a short or empty row leaves its remaining
        // columns transparent. Example: row 3, column 10 lands in byte 3*4+10/8 = 13 with bit
        // 0x80>>2 = 0x20.
        for (int column = 0; column < pictureSize && text[column] != '\0'; ++column) {
            int byte = row * 4 + column / 8;
            uint8_t bit = static_cast<uint8_t>(0x80 >> (column % 8));
            if (text[column] == 'X') {
                data[byte] |= bit;
                mask[byte] |= bit;
            } else if (text[column] == '.') {
                mask[byte] |= bit;
            }
        }
    }
    // sscanf writes only the fields it matches, so a malformed hot-spot line leaves 0,0; "1,0"
    // gives hotX 1, hotY 0.
    hotX = 0;
    hotY = 0;
    std::sscanf(cursorPicture[pictureSize], "%d,%d", &hotX, &hotY);
}
