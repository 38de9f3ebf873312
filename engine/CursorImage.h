// The engine's 32 x 32 pointer image, a pointing hand, as SDL cursor bits.
#pragma once

#include <cstdint>

constexpr int cursorImageBytes = 128;  // 32 rows of 4 bytes, leftmost pixel in the top bit

// Fills data and mask from the built-in picture ("X" black: data and mask set;
// "." white: mask only; blank: transparent) and reads its hot spot.
void buildCursorImage(uint8_t* data, uint8_t* mask, int& hotX, int& hotY);
