// Channels of a packed 0xAARRGGBB colour as floats: byte x 1/255.
#pragma once

#include <cstdint>

constexpr float channelScale = 1.0f / 255.0f;

inline float redOf(uint32_t color) { return ((color >> 16) & 0xFF) * channelScale; }
inline float greenOf(uint32_t color) { return ((color >> 8) & 0xFF) * channelScale; }
inline float blueOf(uint32_t color) { return (color & 0xFF) * channelScale; }
inline float alphaOf(uint32_t color) { return ((color >> 24) & 0xFF) * channelScale; }
